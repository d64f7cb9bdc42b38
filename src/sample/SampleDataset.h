#pragma once

#include "environment/Settings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cv::sample {

inline constexpr int64_t kDefaultSampleRows = 300;

// Writes a complete sample installation into hostFolder, which then serves as drive C: (set
// CV_DRIVE_C to it): C:\MANPATW.CFG, the local folder (Provider.Cfg, DESKTOP2000.MDB with DATASET2K,
// SCREEN.DAT), the central folder (TREEDIR.DAT, CVUSER4WORKFLOW.DAT) and the data folder with the
// data set's Jet-style databases, TALDB.MDB protected by the data set password. NEWMAIN and HISTORY
// of TALDB.MDB get `rows` rows. The content depends only on `rows`. The folder must not hold an
// installation already (existing databases are not overwritten). progress, when set, hears the
// name of each database as it is written.
void WriteSampleDataset(const std::string& hostFolder, int64_t rows, const Secret& dataSetPassword,
                        const std::function<void(const std::string&)>& progress = {});

}  // namespace cv::sample
