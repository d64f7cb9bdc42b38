#pragma once

#include <memory>

#include "platform/ado/engine/OpenRequest.h"
#include "platform/ado/engine/Session.h"
#include "platform/ado/odbc/OdbcConnectString.h"

namespace cv::ado::odbc {

// Opens an ODBC session for a SQL Server provider (through the configured driver) or an MSDASQL
// string (its own DSN or Driver). The password reaches the driver only; error texts never carry it.
std::shared_ptr<engine::Session> OpenOdbcSession(const engine::OpenRequest& request, const OdbcSettings& settings);

}  // namespace cv::ado::odbc
