#pragma once
// Traces an operation's entry, and its exit on every way out.
#include "link/SerialPort.h"

class CTraceScope {
public:
    CTraceScope(CSerialPort& port, const char* pszQualifiedName) : m_port(port), m_pszName(pszQualifiedName)
    {
        m_port.TraceEnter(m_pszName);
    }
    ~CTraceScope() { m_port.TraceExit(m_pszName); }
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

private:
    CSerialPort& m_port;
    const char* m_pszName;
};
