/*
 * Opens and checks the file first, then hands it to a new session.
 */
#include "platform/ado/mdb/MdbFactory.h"

#include "platform/ado/mdb/MdbSession.h"

namespace cv::ado::mdb {

std::shared_ptr<engine::Session> OpenMdbSession(const engine::OpenRequest& request) {
    const std::string shown = request.dataSource.empty() ? request.hostPath : request.dataSource;
    // An absent password still arrives as a value, not nullopt, so MdbFile's check runs.
    MdbFile file(request.hostPath, shown, request.properties.GetOr("Jet OLEDB:Database Password", ""));
    return std::make_shared<MdbSession>(request.hostPath, std::move(file));
}

}  // namespace cv::ado::mdb
