#include "MotherboardFixture.h"

void CMotherboardTest::Identify()
{
    ASSERT_EQ(m_pPort->FindVOV(&m_strStatus), 1) << m_strStatus;
    ASSERT_EQ(m_pPort->ConnectLoader(&m_strStatus), 1) << m_strStatus;
    m_pPort->ExitLoader(&m_strStatus, 0);  // stays in the loader when the flash is blank
}
