/*
 * Checks the two progress displays against a virtual clock, so the time-left estimates come out
 * exact. CProgressLines writes one line per tenth reached, and only while a range is set and it is
 * shown. CTerminalProgressBar redraws a single line in place with a carriage return and
 * erase-to-end. It skips redraws that would change nothing and keeps printed lines above the bar.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "TextLines.h"
#include "cli/ProgressDisplay.h"
#include "platform/Clock.h"

using ::testing::ElementsAre;

namespace {
class ProgressLines : public ::testing::Test {
protected:
    // Positions nFrom..nTo, one simulated second apart.
    void Walk(int nFrom, int nTo)
    {
        for (int nPos = nFrom; nPos <= nTo; ++nPos) {
            // The clock advances before each position, so position n is reached after n simulated
            // seconds.
            m_clock.Sleep(1000);
            m_lines.SetPos(nPos);
        }
    }

    CVirtualClock m_clock;
    std::ostringstream m_out;
    CProgressLines m_lines{m_out, m_clock};
};

class TerminalProgressBar : public ::testing::Test {
protected:
    CVirtualClock m_clock;
    std::ostringstream m_out;
    CTerminalProgressBar m_bar{m_out, m_clock, 40};
};
}  // namespace

TEST_F(ProgressLines, OneLineAtEachTenthWithTheTimeLeft)
{
    m_lines.SetRange(0, 200);
    Walk(1, 200);
    // At 10% (position 20 of 200), 20 seconds have passed and 180 positions remain at one second
    // each, giving 0:03:00. The final line carries no estimate.
    EXPECT_THAT(TextLines(m_out.str()),
                ElementsAre("Progress: 10% (0:03:00 left)", "Progress: 20% (0:02:40 left)",
                            "Progress: 30% (0:02:20 left)", "Progress: 40% (0:02:00 left)",
                            "Progress: 50% (0:01:40 left)", "Progress: 60% (0:01:20 left)",
                            "Progress: 70% (0:01:00 left)", "Progress: 80% (0:00:40 left)",
                            "Progress: 90% (0:00:20 left)", "Progress: 100%"));
}

TEST_F(ProgressLines, NothingBeforeARangeOrWhileHidden)
{
    // Nothing is written while there is no range or while the display is hidden. The single 50%
    // line comes from position 150 of 100..200 once Show(true) is called.
    m_lines.SetPos(50);
    m_lines.Show(false);
    m_lines.SetRange(100, 200);
    m_lines.SetPos(150);
    EXPECT_EQ("", m_out.str());
    m_lines.Show(true);
    EXPECT_THAT(TextLines(m_out.str()), ElementsAre("Progress: 50%"));
}

TEST_F(ProgressLines, AStepStartingOverIsReportedAgain)
{
    m_lines.SetRange(0, 10);
    m_lines.SetPos(3);
    m_lines.SetPos(1);
    m_lines.SetPos(3);
    m_lines.SetRange(0, 10);
    m_lines.SetPos(2);
    // No time has passed, so no estimate appears. The drop to 1 writes nothing, the climb back to
    // 3 repeats 30%, and a new SetRange lets the lower 20% through.
    EXPECT_THAT(TextLines(m_out.str()), ElementsAre("Progress: 30%", "Progress: 30%", "Progress: 20%"));
}

TEST_F(ProgressLines, PositionsOutsideTheRangeShowAsItsEnds)
{
    m_lines.SetRange(10, 20);
    m_lines.SetPos(5);
    m_lines.SetPos(25);
    m_lines.SetRange(5, 5);
    m_lines.SetPos(5);
    // Position 5, below 10..20, counts as 0% and writes nothing, while 25 above counts as 100%.
    // The empty range 5..5 adds no line.
    EXPECT_THAT(TextLines(m_out.str()), ElementsAre("Progress: 100%"));
}

TEST_F(TerminalProgressBar, RedrawsInPlaceWithPercentageAndTimeLeft)
{
    m_bar.SetRange(0, 100);
    m_clock.Sleep(10000);
    // After 10 s at half way, the other half is estimated at 10 s. 50% of the 17 columns rounds
    // down to 8 marks.
    m_bar.SetPos(50);
    // 40 columns: brackets, a 17-column bar and the 20-column tail, one column spare.
    EXPECT_EQ("\r[-----------------]   0%               \x1b[K"
              "\r[########---------]  50%  0:00:10 left \x1b[K",
              m_out.str());
}

TEST_F(TerminalProgressBar, DrawsOnlyWhatChanged)
{
    m_bar.SetRange(0, 1000);
    m_out.str("");
    // Positions 1 and 2 of 1000 are both 0% with no time passed, so neither redraws. The drawing
    // from SetRange was cleared from the buffer first.
    m_bar.SetPos(1);
    m_bar.SetPos(2);
    EXPECT_EQ("", m_out.str()) << "neither the percentage nor the time left changed";
    m_bar.SetPos(1000);
    EXPECT_EQ("\r[#################] 100%               \x1b[K", m_out.str());
}

TEST_F(TerminalProgressBar, LinesGoAboveTheBarAndHidingErasesIt)
{
    m_bar.SetRange(0, 4);
    m_bar.SetPos(1);
    m_out.str("");
    // The bar line is erased and the text printed with its newline. The bar is then redrawn below
    // it at 25%, which is 4 of 17 columns.
    m_bar.PrintLine("Verifying");
    EXPECT_EQ("\r\x1b[KVerifying\n\r[####-------------]  25%               \x1b[K", m_out.str());
    m_out.str("");
    // Once the bar is hidden, printed lines are not followed by a redraw of it.
    m_bar.Show(false);
    m_bar.PrintLine("Done");
    EXPECT_EQ("\r\x1b[KDone\n", m_out.str());
}

TEST_F(TerminalProgressBar, NarrowTerminalKeepsAUsableBar)
{
    // A width of 5 is too narrow for the layout, yet the bar keeps 10 columns, and 1 of 2 fills 5
    // of them.
    CTerminalProgressBar bar(m_out, m_clock, 5);
    bar.SetRange(0, 2);
    m_out.str("");
    bar.SetPos(1);
    EXPECT_EQ("\r[#####-----]  50%               \x1b[K", m_out.str());
}
