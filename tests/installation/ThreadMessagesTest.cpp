/*
 * Tests the installer's thread-message plumbing. Registered message ids must stay stable and match
 * RegisterWindowMessage of their names, and a B_STR keeps its own copy of its text. A status
 * posted as wParam must be deleted exactly once, whether this thread receives it, the post fails,
 * or it is left in a queue that is destroyed. CCountedStatus counts deletions through a counter
 * the test owns, and each CStatusFate supplies one way of posting.
 */
#include "installation/ThreadMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {
// Counts its own deletions, so a test sees a status text freed once and only once.
struct CCountedStatus : B_STR {
    // Keeps a pointer to the caller's counter, so the counter must outlive the status.
    explicit CCountedStatus(int& nDeleted) : B_STR("status", 0), m_pnDeleted(&nDeleted) {}
    ~CCountedStatus() override { ++*m_pnDeleted; }
    int* m_pnDeleted;
};

WPARAM NewCountedStatus(int& nDeleted)
{
    // The pointer is cast to B_STR* before it becomes a WPARAM, so a receiver that casts wParam
    // back to B_STR* gets the base pointer. The virtual destructor then still reaches
    // ~CCountedStatus.
    return reinterpret_cast<WPARAM>(static_cast<B_STR*>(new CCountedStatus(nDeleted)));
}

struct CStatusFate {
    const char* m_pszName;
    // Posts one status (wParam); returns the B_STR if this thread received it.
    std::function<B_STR*(WPARAM wStatus)> m_fnPost;
};

void PrintTo(const CStatusFate& fate, std::ostream* pStream)
{
    *pStream << fate.m_pszName;
}

class StatusOwnership : public ::testing::TestWithParam<CStatusFate> {
protected:
    // Registers before each case so that UM_UPDATE_DATA_MSG holds its registered id when the
    // lambdas post it.
    StatusOwnership() { RegisterInstallerMessages(); }
};
}  // namespace

TEST(InstallerMessages, RegisteredUnderTheirNamesOnceAndForAll)
{
    RegisterInstallerMessages();
    // The id is taken between two calls; the second call must leave it unchanged.
    const UINT nStart = UM_START_PROCESSING;
    RegisterInstallerMessages();
    EXPECT_EQ(nStart, UM_START_PROCESSING);
    const std::pair<UINT, const char*> aExpected[] = {
        {UM_START_PROCESSING, "UM_START_PROCESSING_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
        {UM_UPDATE_DATA_MSG, "UM_UPDATE_DATA_MSG_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
        {UM_SHOW_WINDOW_MSG, "UM_SHOW_WINDOW_MSG_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
        {UM_THREAD_CLOSING_MSG, "UM_THREAD_CLOSING_MSG_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
    };
    for (const auto& expected : aExpected) {
        EXPECT_GE(expected.first, FIRST_REGISTERED_MESSAGE) << expected.second;
        EXPECT_EQ(RegisterWindowMessage(expected.second), expected.first) << expected.second;
    }
}

TEST(StatusText, HoldsItsOwnCopy)
{
    std::string strSource = "Flash Programming Done.";
    B_STR status(strSource, 0);
    strSource.clear();
    ASSERT_NE(nullptr, status.m_pText);
    EXPECT_EQ("Flash Programming Done.", *status.m_pText);
    EXPECT_EQ(nullptr, B_STR().m_pText);
}

TEST_P(StatusOwnership, StatusIsDeletedExactlyOnce)
{
    int nDeleted = 0;
    std::unique_ptr<B_STR> pReceived(GetParam().m_fnPost(NewCountedStatus(nDeleted)));
    // A status this thread received is still owned by the test, so nothing is deleted yet.
    // Otherwise the failed post or the queue's destruction must already have deleted it.
    EXPECT_EQ(pReceived ? 0 : 1, nDeleted);
    pReceived.reset();
    EXPECT_EQ(1, nDeleted);
}

const CStatusFate g_aStatusFates[] = {
    {"Received",
     [](WPARAM wStatus) {
         CBlockingMessageQueue queue(GetCurrentThreadId());
         PostThreadMessage(GetCurrentThreadId(), UM_UPDATE_DATA_MSG, wStatus, 0);
         MSG msg;
         EXPECT_TRUE(queue.Get(msg, 0));
         return reinterpret_cast<B_STR*>(msg.wParam);
     }},
    {"PostedToAVanishedThread",
     [](WPARAM wStatus) {
         DWORD dwThread = AllocateThreadId();
         // The queue is created and destroyed at once, so the id names a thread with no live queue
         // and the post must fail.
         std::make_unique<CBlockingMessageQueue>(dwThread).reset();
         EXPECT_FALSE(PostThreadMessage(dwThread, UM_UPDATE_DATA_MSG, wStatus, 0));
         return static_cast<B_STR*>(nullptr);
     }},
    {"LeftInADestroyedQueue",
     [](WPARAM wStatus) {
         DWORD dwThread = AllocateThreadId();
         // The queue goes out of scope with the message still in it, so its destructor is what
         // must delete the status.
         CBlockingMessageQueue queue(dwThread);
         EXPECT_TRUE(PostThreadMessage(dwThread, UM_UPDATE_DATA_MSG, wStatus, 0));
         return static_cast<B_STR*>(nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Fates, StatusOwnership, ::testing::ValuesIn(g_aStatusFates),
                         [](const ::testing::TestParamInfo<CStatusFate>& fateInfo) { return fateInfo.param.m_pszName; });
