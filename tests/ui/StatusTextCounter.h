#pragma once
// A status text that counts its deletions, to see that each one is freed exactly once.
#include <atomic>

#include "installation/ThreadMessages.h"

struct CCountedStatus : B_STR {
    CCountedStatus(const std::string& strText, std::atomic<int>* pnDeleted)
        : B_STR(strText, 0), m_pnDeleted(pnDeleted)
    {
    }
    ~CCountedStatus() override { ++*m_pnDeleted; }
    CCountedStatus(const CCountedStatus&) = delete;
    CCountedStatus& operator=(const CCountedStatus&) = delete;

    std::atomic<int>* m_pnDeleted;
};
