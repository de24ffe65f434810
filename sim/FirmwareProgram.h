#pragma once
// What every program in the motherboard microcontroller's flash answers: its identity text to
// "?", the way back into the ISP loader (access code, then "Z"), the link speed ("SSB"), its
// flash code checksum ("CS"), and "@0".
#include <string>

#include "sim/LineProgram.h"

class CFirmwareProgram : public CLineProgram {
public:
    using CLineProgram::CLineProgram;
    void Start() override;

protected:
    void OnLine(const std::string& strLine) override;
    void Refuse(const std::string& strLine) override;
    // The program's own commands, tried before the common ones; false when none matches.
    virtual bool OnOwnLine(const std::string& strLine) = 0;
    void Acknowledge() const;

private:
    void Identify(const std::string& strArgument);
    void LoaderAccess(const std::string& strArgument);
    void EnterLoader(const std::string& strArgument);
    void ChangeSpeed(const std::string& strArgument);
    void CodeChecksum(const std::string& strArgument);
    void Nothing(const std::string& strArgument);

    static const CLineCommand<CFirmwareProgram> s_aCommands[];
    bool m_bLoaderAccess = false;  // the access code came just before
};
