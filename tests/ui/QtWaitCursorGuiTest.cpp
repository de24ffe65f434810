// The run's busy cursor: the worker's calls reach Qt's override cursor on the user-interface
// thread, nested pairs balance, and the end of a run takes away whatever a run left.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <thread>

#include "InstallerDlgFixture.h"
#include "ui/QtWaitCursor.h"
#include "ui/Resource.h"

namespace {

// The shape on top of the override cursor stack; ArrowCursor when there is none.
Qt::CursorShape TopCursor()
{
    const QCursor* pCursor = QGuiApplication::overrideCursor();
    return pCursor ? pCursor->shape() : Qt::ArrowCursor;
}

struct CCursorCase {
    const char* pszCalls;  // B for Begin, E for End, made on a worker thread in this order
    Qt::CursorShape eAfterwards;
};

// Another part of the program has its own cursor set; ours goes on top of it and never
// takes it away.
TEST(QtWaitCursor, WorkerCallsShowTheWaitCursorOnlyBetweenTheOutermostPair)
{
    const CCursorCase cases[] = {
        {"B", Qt::WaitCursor},   {"BE", Qt::CrossCursor},   {"BBE", Qt::WaitCursor},
        {"BBEE", Qt::CrossCursor}, {"BEB", Qt::WaitCursor}, {"E", Qt::CrossCursor},
        {"EB", Qt::WaitCursor},  {"BEE", Qt::CrossCursor},
    };
    for (const CCursorCase& test : cases) {
        SCOPED_TRACE(test.pszCalls);
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        {
            CQtWaitCursor cursor;
            std::thread worker([&cursor, &test] {
                for (const char* pc = test.pszCalls; *pc; ++pc)
                    *pc == 'B' ? cursor.BeginWaitCursor() : cursor.EndWaitCursor();
            });
            worker.join();
            // Nothing of it is done on the worker thread.
            EXPECT_EQ(TopCursor(), Qt::CrossCursor);
            QCoreApplication::processEvents();
            EXPECT_EQ(TopCursor(), test.eAfterwards);
        }
        EXPECT_EQ(TopCursor(), Qt::CrossCursor) << "a cursor still shown goes with its object";
        QGuiApplication::restoreOverrideCursor();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtWaitCursor, RestoreRemovesWhatIsLeftAndLaterCallsStartAfresh)
{
    CQtWaitCursor cursor;
    cursor.BeginWaitCursor();
    cursor.BeginWaitCursor();
    QCoreApplication::processEvents();
    ASSERT_EQ(TopCursor(), Qt::WaitCursor);
    cursor.RestoreWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    cursor.EndWaitCursor();
    cursor.BeginWaitCursor();
    QCoreApplication::processEvents();
    EXPECT_EQ(TopCursor(), Qt::WaitCursor);
    cursor.EndWaitCursor();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A run whose step began the wait cursor and then failed without ending it: the cursor is
// shown during the run and gone by the time the results dialog opens.
TEST_F(InstallerDlgTest, EndOfTheRunTakesAwayTheWaitCursorItLeft)
{
    CGate cursorSeen;
    m_dlg.m_fnRun = [&cursorSeen](CScriptedInstallerThread& thread) -> int {
        thread.BeginWaitCursor();
        thread.BeginWaitCursor();
        thread.EndWaitCursor();
        cursorSeen.Wait();
        throw std::runtime_error("a step failed inside its wait");
    };
    CResultsSeen seen;
    AnswerLicence(PressButton(IDOK));
    ClickInstall();
    ASSERT_TRUE(WaitFor([] { return TopCursor() == Qt::WaitCursor; }));
    AnswerResults(&seen, IDOK);
    cursorSeen.Open();
    ASSERT_TRUE(WaitFor([&seen] { return seen.bSeen; }));
    EXPECT_FALSE(seen.bWaitCursorMeanwhile);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
