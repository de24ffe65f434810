/*
 * Tests the platform's message layer: registered message ids, thread ids, per-thread blocking
 * queues, window handles, and the disposer that frees the payload of a message nobody receives.
 * Messages are usually posted from another thread and read back on the test thread with
 * CBlockingMessageQueue::Get. The disposal cases attach a counting disposer, so the test can see
 * how many times a payload was freed.
 */
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {
// The payload of a counted message is the address of its counter; disposing counts.
void CountDisposal(WPARAM wParam, LPARAM)
{
    ++*reinterpret_cast<int*>(wParam);
}

// Registering the same name again returns the same id, so each call yields one message id. Every
// disposal of that id increments the int whose address travels in wParam.
UINT CountedMessage()
{
    UINT nMessage = RegisterWindowMessage("MessagesTest counted payload");
    SetMessageDisposer(nMessage, CountDisposal);
    return nMessage;
}

// The counter lives on the test's stack and outlives every post in the disposal cases, because
// each case posts and disposes before returning.
WPARAM PayloadOf(int& nDisposed)
{
    return reinterpret_cast<WPARAM>(&nDisposed);
}

// Equality looks only at these four fields.
bool operator==(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}
}  // namespace

// Ids start at FIRST_REGISTERED_MESSAGE. An empty or null name yields 0 rather than an id.
TEST(RegisteredMessages, SameNameSameIdOtherNameOtherId)
{
    UINT nFirst = RegisterWindowMessage("MessagesTest first");
    UINT nSecond = RegisterWindowMessage("MessagesTest second");
    EXPECT_GE(nFirst, FIRST_REGISTERED_MESSAGE);
    EXPECT_GE(nSecond, FIRST_REGISTERED_MESSAGE);
    EXPECT_NE(nFirst, nSecond);
    // A string with the same text at a different address gets the same id, so names are matched by
    // content.
    EXPECT_EQ(nFirst, RegisterWindowMessage(std::string("MessagesTest first").c_str()));
    EXPECT_EQ(0u, RegisterWindowMessage(""));
    EXPECT_EQ(0u, RegisterWindowMessage(nullptr));
}

// Four threads register the same 64 names at once. Every thread must get the same id for each
// name, and the 64 ids must be distinct.
TEST(RegisteredMessages, ThreadsRegisteringTogetherAgree)
{
    constexpr int kNames = 64;
    constexpr int kThreads = 4;
    std::vector<std::vector<UINT>> vecIds(kThreads, std::vector<UINT>(kNames));
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < kThreads; ++t) {
        vecThreads.emplace_back([&vecIds, t] {
            for (int n = 0; n < kNames; ++n)
                vecIds[t][n] = RegisterWindowMessage(("MessagesTest race " + std::to_string(n)).c_str());
        });
    }
    for (std::thread& thread : vecThreads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(vecIds[0], vecIds[t]);
    // Distinctness: the set of ids is as large as the number of names.
    EXPECT_EQ(size_t(kNames), std::set<UINT>(vecIds[0].begin(), vecIds[0].end()).size());
}

TEST(ThreadIds, StablePerThreadAndDistinctBetweenThreads)
{
    DWORD dwMine = GetCurrentThreadId();
    DWORD dwOther = 0;
    std::thread([&dwOther] { dwOther = GetCurrentThreadId(); }).join();
    EXPECT_NE(0u, dwMine);
    EXPECT_EQ(dwMine, GetCurrentThreadId());
    EXPECT_NE(dwMine, dwOther);
}

// Thread messages and window messages share one queue and keep their posting order. The text
// message with wParam 2 is posted twice, so identical posts must not be merged.
TEST(MessageQueue, ThreadAndWindowMessagesArriveInPostedOrder)
{
    const DWORD dwReceiver = GetCurrentThreadId();
    // The queue exists before anything is posted; a post to a thread without a queue fails, as the
    // ThreadWithoutQueue case shows.
    CBlockingMessageQueue queue(dwReceiver);
    HWND hwnd = CreateWindowHandle(dwReceiver);
    const UINT nText = RegisterWindowMessage("MessagesTest text");
    const std::vector<MSG> vecPosted = {
        {nullptr, nText, 1, 0}, {hwnd, PBM_SETRANGE32, 0, 100}, {hwnd, PBM_SETPOS, 10, 0},
        {nullptr, nText, 2, 0}, {hwnd, PBM_SETPOS, 20, 0},      {nullptr, nText, 2, 0},
    };
    // Posted from another thread, as the worker does.
    std::thread([&vecPosted, dwReceiver] {
        for (const MSG& msg : vecPosted) {
            BOOL bPosted = msg.hwnd == nullptr ? PostThreadMessage(dwReceiver, msg.message, msg.wParam, msg.lParam)
                                               : PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            EXPECT_TRUE(bPosted);
        }
    }).join();
    for (const MSG& expected : vecPosted) {
        MSG msg;
        // With 0 as the second argument Get does not wait; after the six messages it returns
        // false.
        ASSERT_TRUE(queue.Get(msg, 0));
        EXPECT_TRUE(msg == expected) << "message " << msg.message << " wParam " << msg.wParam;
    }
    MSG extra;
    EXPECT_FALSE(queue.Get(extra, 0));
    DestroyWindowHandle(hwnd);
}

// Get with no timeout blocks until the poster's message arrives. WM_QUIT comes through as an
// ordinary message with its wParam.
TEST(MessageQueue, GetWaitsForAMessageFromAnotherThread)
{
    const DWORD dwReceiver = GetCurrentThreadId();
    CBlockingMessageQueue queue(dwReceiver);
    std::thread poster([dwReceiver] { PostThreadMessage(dwReceiver, WM_QUIT, 3, 0); });
    MSG msg;
    queue.Get(msg);
    poster.join();
    EXPECT_EQ(WM_QUIT, msg.message);
    EXPECT_EQ(3u, msg.wParam);
}

// Two queues for one thread id: destroying the earlier one must not unregister the later one,
// which still receives the post.
TEST(MessageQueue, LaterQueueOfAThreadOutlivesTheEarlierOne)
{
    const DWORD dwThread = AllocateThreadId();
    auto pEarlier = std::make_unique<CBlockingMessageQueue>(dwThread);
    CBlockingMessageQueue later(dwThread);
    pEarlier.reset();
    EXPECT_TRUE(PostThreadMessage(dwThread, WM_QUIT, 0, 0));
    MSG msg;
    EXPECT_TRUE(later.Get(msg, 0));
}

// Handle values are not reused: the next handle differs from the destroyed one, and the destroyed
// one stays invalid.
TEST(WindowHandles, DestroyedHandleIsNoWindowAndNeverComesBack)
{
    HWND hwnd = CreateWindowHandle(GetCurrentThreadId());
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindowHandle(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    HWND hwndNext = CreateWindowHandle(GetCurrentThreadId());
    EXPECT_NE(hwnd, hwndNext);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(nullptr));
    DestroyWindowHandle(hwndNext);
}

// Where a message with a payload can end up, and who frees the payload.
struct CDisposalCase {
    // The name also becomes the test's name, so it may use only letters, digits and underscores.
    const char* m_pszName;
    // Posts one counted message (wParam = payload) and returns what the post returned.
    std::function<BOOL(UINT nMessage, WPARAM payload)> m_fnPost;
    // What the post must return and how many times the payload must have been disposed afterwards.
    BOOL m_bPosted;
    int m_nDisposed;
};

// gtest prints a failing parameter with this function, showing the case's name instead of its raw
// bytes.
void PrintTo(const CDisposalCase& fate, std::ostream* pStream)
{
    *pStream << fate.m_pszName;
}

class MessageDisposal : public ::testing::TestWithParam<CDisposalCase> {};

// A payload is disposed once when the post fails or the message dies in a queue. It is disposed
// zero times when a receiver took it.
TEST_P(MessageDisposal, PayloadIsFreedExactlyOnceUnlessReceived)
{
    int nDisposed = 0;
    EXPECT_EQ(GetParam().m_bPosted, GetParam().m_fnPost(CountedMessage(), PayloadOf(nDisposed)));
    EXPECT_EQ(GetParam().m_nDisposed, nDisposed);
}

// For example, LeftInADestroyedQueue posts successfully, but its queue is destroyed with the
// message still inside, so the count is 1. ReceivedBelongsToTheReceiver takes the message out with
// Get, so the count is 0.
const CDisposalCase g_aDisposalCases[] = {
    {"ThreadWithoutQueue",
     [](UINT nMessage, WPARAM payload) { return PostThreadMessage(AllocateThreadId(), nMessage, payload, 0); },
     FALSE, 1},
    {"ThreadWhoseQueueIsGone",
     [](UINT nMessage, WPARAM payload) {
         DWORD dwThread = AllocateThreadId();
         // The queue is created and destroyed at once, so the thread id is known but no longer has
         // a queue.
         std::make_unique<CBlockingMessageQueue>(dwThread).reset();
         return PostThreadMessage(dwThread, nMessage, payload, 0);
     },
     FALSE, 1},
    {"LeftInADestroyedQueue",
     [](UINT nMessage, WPARAM payload) {
         DWORD dwThread = AllocateThreadId();
         // The queue ends with the lambda, while the posted message is still waiting in it.
         CBlockingMessageQueue queue(dwThread);
         return PostThreadMessage(dwThread, nMessage, payload, 0);
     },
     TRUE, 1},
    {"DestroyedWindow",
     [](UINT nMessage, WPARAM payload) {
         // The queue exists, so a failed post here is due to the destroyed window alone; the queue
         // must also stay empty.
         CBlockingMessageQueue queue(GetCurrentThreadId());
         HWND hwnd = CreateWindowHandle(GetCurrentThreadId());
         DestroyWindowHandle(hwnd);
         BOOL bPosted = PostMessage(hwnd, nMessage, payload, 0);
         MSG msg;
         EXPECT_FALSE(queue.Get(msg, 0));
         return bPosted;
     },
     FALSE, 1},
    {"WindowWhoseOwnerHasNoQueue",
     [](UINT nMessage, WPARAM payload) {
         // AllocateThreadId yields an id with no queue, so the window's owner cannot receive.
         HWND hwnd = CreateWindowHandle(AllocateThreadId());
         BOOL bPosted = PostMessage(hwnd, nMessage, payload, 0);
         DestroyWindowHandle(hwnd);
         return bPosted;
     },
     FALSE, 1},
    {"NullWindow", [](UINT nMessage, WPARAM payload) { return PostMessage(nullptr, nMessage, payload, 0); }, FALSE,
     1},
    {"ReceivedBelongsToTheReceiver",
     [](UINT nMessage, WPARAM payload) {
         CBlockingMessageQueue queue(GetCurrentThreadId());
         BOOL bPosted = PostThreadMessage(GetCurrentThreadId(), nMessage, payload, 0);
         MSG msg;
         EXPECT_TRUE(queue.Get(msg, 0));
         return bPosted;
     },
     TRUE, 0},
};

INSTANTIATE_TEST_SUITE_P(Fates, MessageDisposal, ::testing::ValuesIn(g_aDisposalCases),
                         [](const ::testing::TestParamInfo<CDisposalCase>& caseInfo) { return caseInfo.param.m_pszName; });
