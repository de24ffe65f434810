#pragma once
// The debug interpreter's side of its UART to the video board's OKI controller: "dR" drives
// the controller's reset line, "dwbv", "dwav", "dwdv" set the link up ("dwbv0" hands the
// interpreter's console over to the controller: lines the interpreter does not take go to
// it as they are, "dwbv1" takes it back), "dwwv" + command + ";" writes one command to the
// controller, acknowledged before its answer, and "dwxv;" + command or frame + ";" passes
// one through with no acknowledgement of the interpreter's own.
#include <cstdint>
#include <string>

#include "sim/LineProgram.h"

class CUnit;
class COkiController;

class COkiLink {
public:
    COkiLink(CUnit& unit, CLineProgram& program) : m_unit(unit), m_program(program) {}
    // The interpreter starts with its console its own.
    void Start() { m_bHandedOver = false; }
    // False when the line is none of these commands, or a malformed one.
    bool OnLine(const std::string& strLine);
    // A pass-through ends at its ";", without a newline.
    static bool EndsWithoutNewline(const std::string& strLine);
    // A line the interpreter does not take: true when it went to the controller.
    bool Forward(const std::string& strLine);

private:
    struct CLinkCommand {
        const char* m_pszPrefix;
        bool (COkiLink::*m_pfnHandle)(const std::string& strArgument);
    };
    COkiController& Oki();
    bool Console(const std::string& strArgument);
    bool Setting(const std::string& strArgument);
    bool Write(const std::string& strArgument);
    bool PassThrough(const std::string& strArgument);
    bool ResetLine(const std::string& strArgument);

    static const CLinkCommand s_aCommands[];
    CUnit& m_unit;
    CLineProgram& m_program;
    bool m_bHandedOver = false;
    uint64_t m_nLastUseNs = 0;  // of the console by the installer
};
