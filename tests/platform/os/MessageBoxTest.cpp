/*
 * Checks that a live capture object records each message box and supplies its answer, that
 * captures nest with the innermost one in charge, and that without one the text goes to standard
 * error.
 */
#include "platform/os/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, CaptureRecordsAndAnswers) {
  {
    os::MessageBoxCapture capture;
    EXPECT_EQ(os::MessageBox("File too big to process"), os::IDOK);
    // With no answer set, each box gets its affirmative button: OK for the default flags, Yes for
    // MB_YESNO.
    EXPECT_EQ(os::MessageBox("Really?", "Confirm", os::MB_YESNO | os::MB_ICONQUESTION), os::IDYES);
    capture.SetAnswer(os::IDNO);
    EXPECT_EQ(os::MessageBox("Again?", "Confirm", os::MB_YESNO), os::IDNO);
    ASSERT_EQ(capture.Requests().size(), 3u);
    EXPECT_EQ(capture.Requests()[0].text, "File too big to process");
    EXPECT_EQ(capture.Requests()[0].caption, os::kDefaultMessageBoxCaption);
    EXPECT_EQ(capture.Requests()[1].caption, "Confirm");
    EXPECT_EQ(capture.Requests()[1].flags, os::MB_YESNO | os::MB_ICONQUESTION);
    {
      os::MessageBoxCapture inner(os::IDCANCEL);
      EXPECT_EQ(os::MessageBox("inner", "", os::MB_OKCANCEL), os::IDCANCEL);
    }
    os::MessageBox("after inner");
    EXPECT_EQ(capture.Requests().size(), 4u);  // the outer capture is back
  }
  testing::internal::CaptureStderr();
  // The capture's block has ended, so this call takes the fallback path, which answers Retry for
  // MB_RETRYCANCEL.
  EXPECT_EQ(os::MessageBox("to stderr", "Note", os::MB_RETRYCANCEL), os::IDRETRY);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Note] to stderr\n");
}

}  // namespace
