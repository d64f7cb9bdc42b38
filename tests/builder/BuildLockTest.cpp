#include <gtest/gtest.h>

#include "builder/SampleBuild.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "support/FileBytes.h"

namespace cv::builder {
namespace {

using test::SampleBuild;
using test::SqliteReader;

TEST(BuildLock, ARunIsRefusedWhileAnotherHoldsTheTargetAndTheTargetIsLeftAlone) {
    SampleBuild s;
    // The running build's reject file beside the target belongs to it as much as the target does.
    const std::string rejects = s.Window().RejectFilePath();
    testsupport::WriteBytes(rejects, "the other build's refused rows\n");
    ado::Connection otherBuild;
    otherBuild.SetProvider("SQLite");
    otherBuild.Open(s.Target());
    ASSERT_TRUE(otherBuild.TryLockTarget());

    s.NewBoxes();
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Failed);
    EXPECT_EQ(s.Window().CopyStandardDbs(), CommandResult::Failed);
    const std::vector<std::string> boxes = s.NewBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Build Database stopped: another build is writing into this target", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1].rfind("Copy Standard DB's stopped: another build", 0), 0u) << boxes[1];
    EXPECT_TRUE(s.Window().Selections().Ticked(1, kColCreate));
    EXPECT_FALSE(s.Window().IsRunning());
    EXPECT_FALSE(SqliteReader(s.Target()).HasTable("NEWMAIN"));
    EXPECT_EQ(testsupport::ReadBytes(rejects), "the other build's refused rows\n");

    // The build's own connections (build, transfer, stamps) never lock each other out.
    otherBuild.Close();
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Done);
    EXPECT_TRUE(SqliteReader(s.Target()).HasTable("NEWMAIN"));
    // The lock ends with the run.
    otherBuild.Open(s.Target());
    EXPECT_TRUE(otherBuild.TryLockTarget());
}

}  // namespace
}  // namespace cv::builder
