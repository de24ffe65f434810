#pragma once
// Progress as the long programming steps drive it: a range shown from 0, positions, hidden
// at the end. A null sink is skipped.
class CProgCtrl;

void StartProgress(CProgCtrl* pProgress, int nUpper);
void SetProgress(CProgCtrl* pProgress, int nPos);
void HideProgress(CProgCtrl* pProgress);
