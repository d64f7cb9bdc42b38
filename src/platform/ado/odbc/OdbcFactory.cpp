/*
 * Opens a session from a request: the registered drivers are read first, because both the choice
 * of driver and the translation of the request consult them.
 */
#include "platform/ado/odbc/OdbcFactory.h"

#include <cstdio>

#include "platform/ado/odbc/OdbcSession.h"

namespace cv::ado::odbc {

std::shared_ptr<engine::Session> OpenOdbcSession(const engine::OpenRequest& request, const OdbcSettings& settings) {
    const InstalledDrivers installed = ReadInstalledDrivers();
    std::string driver;
    // For other providers the driver stays empty going into the translation.
    if (IsSqlServerProvider(request.provider)) driver = ResolveDriver(settings.driver, installed);
    OdbcTarget target = TranslateRequest(request, driver, settings.tdsVersion, installed);
    // A keyword that cannot reach the driver is said once, never dropped in silence.
    for (const std::string& warning : target.warnings) std::fprintf(stderr, "cvsqlbuilder: warning: %s\n", warning.c_str());
    // The request's own password wins over the Password property, which wins over PWD.
    std::string password = request.password.empty() ? request.properties.GetOr("Password", request.properties.GetOr("PWD", ""))
                                                    : request.password;
    return OdbcSession::Connect(target, password);
}

}  // namespace cv::ado::odbc
