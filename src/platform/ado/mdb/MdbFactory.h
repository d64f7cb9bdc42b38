#pragma once

#include <memory>

#include "platform/ado/engine/OpenRequest.h"
#include "platform/ado/engine/Session.h"

namespace cv::ado::mdb {

// Opens a genuine Jet/ACE file (request.hostPath) read-only. Messages name the file as the
// request's Data Source gives it. A file with a database password opens only with that password
// ("Jet OLEDB:Database Password"); a file without one opens with any.
std::shared_ptr<engine::Session> OpenMdbSession(const engine::OpenRequest& request);

}  // namespace cv::ado::mdb
