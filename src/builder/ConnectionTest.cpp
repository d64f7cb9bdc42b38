#include <functional>
#include <string>

#include "builder/BuilderWindow.h"
#include "builder/RunScope.h"
#include "platform/ui/Ui.h"

namespace cv::builder {

namespace {

constexpr int32_t kObjectClosed = 3704;
constexpr int32_t kObjectNotSet = 91;

ado::Connection& Existing(ado::Connection* connection) {
    if (!connection) throw ComError(kObjectNotSet, "Object variable or With block variable not set");
    return *connection;
}

// Runs the test's steps in order; a failing step is reported and the next one runs anyway, so the
// user sees every step that does not work.
class StepRunner {
public:
    explicit StepRunner(Ui& ui) : ui_(ui) {}

    void Step(const char* name) { step_ = name; }

    void Do(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const ComError& e) {
            failed_ = true;
            ui_.MsgBox("Connection failed -" + step_ + "\r\n" + std::to_string(e.Number()) + "\r\n" + e.Description());
        }
    }

    bool Failed() const { return failed_; }

private:
    Ui& ui_;
    std::string step_;
    bool failed_ = false;
};

}  // namespace

CommandResult BuilderWindow::TestConnection() {
    RunScope run(*this);
    if (!run.Started()) return CommandResult::Refused;

    StepRunner steps(setup_.ui);
    ado::Connection* connection = nullptr;
    std::string login;

    steps.Step("Defining Database");
    steps.Do([&] { buildCatalog_ = std::make_unique<ado::Catalog>(); });

    steps.Step("Defining Connection");
    steps.Do([&] { connection = &NewSqlConnection(); });
    steps.Do([&] { login = LoginScript(); });
    steps.Do([&] { setup_.ui.SetBusy(true); });

    steps.Step("Opening Connection");
    steps.Do([&] { Existing(connection).Open(login, Login().user, Login().password); });

    steps.Step("Setting Database to active connection");
    steps.Do([&] { buildCatalog_->SetActiveConnection(Existing(connection)); });

    if (!steps.Failed()) setup_.ui.MsgBox("Connection Successfull");

    steps.Step("Resetting Active Connection");
    steps.Do([&] { buildCatalog_.reset(); });

    steps.Step("Closing Connection");
    steps.Do([&] {
        // Closing a connection that never opened is an error, as the platform reports it, so an
        // open that failed is also reported at this step.
        if (Existing(connection).State() == 0) {
            throw ComError(kObjectClosed, "Operation is not allowed when the object is closed.");
        }
        connection->Close();
    });
    steps.Do([&] { setup_.ui.SetBusy(false); });

    return steps.Failed() ? CommandResult::Failed : CommandResult::Done;
}

}  // namespace cv::builder
