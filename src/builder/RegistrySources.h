#pragma once

#include "builder/SourceTables.h"
#include "dbaccess/DataAccessContext.h"
#include "transfer/BuildTarget.h"

namespace cv::builder {

// The window model's view of the program's connection registry: source connections by data
// source tag for the schema builder and transfer run, and table opening for the pre-build
// fix-ups. Both work through the program's data-access context.
class RegistrySources : public SourceConnections, public SourceTables {
public:
    explicit RegistrySources(DataAccessContext& context) : context_(context) {}

    // SourceConnections.
    ado::Connection& Connection(std::string_view tag) override;
    void Open(std::string_view tag) override;
    void Close(std::string_view tag) override;
    void InitNimbo() override;
    void RenewScanConnection() override;

    // SourceTables.
    OpenedTable OpenDBTable(std::string_view table, std::string_view key) override;
    void CloseDBTable(std::string_view key) override;

private:
    void OpenNimboSource();

    DataAccessContext& context_;
};

}  // namespace cv::builder
