#include "platform/ado/odbc/OdbcFactory.h"

#include "platform/ado/odbc/OdbcSession.h"

namespace cv::ado::odbc {

std::shared_ptr<engine::Session> OpenOdbcSession(const engine::OpenRequest& request, const OdbcSettings& settings) {
    std::string driver;
    if (IsSqlServerProvider(request.provider))
        driver = ResolveDriver(settings.driver, settings.driver.empty() ? RegisteredDriverNames() : std::vector<std::string>{});
    OdbcTarget target = TranslateRequest(request, driver);
    std::string password = request.password.empty() ? request.properties.GetOr("Password", request.properties.GetOr("PWD", ""))
                                                    : request.password;
    return OdbcSession::Connect(target, password);
}

}  // namespace cv::ado::odbc
