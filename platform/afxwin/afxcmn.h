#pragma once
// The common controls: the progress bar and the date picker.

#include "platform/afxwin/afxwin.h"

class CProgressCtrl : public CWnd {
 public:
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  /// Returns the previous position.
  int SetPos(int nPos);
  int GetPos() const;
  int OffsetPos(int nPos);
  int SetStep(int nStep);
  /// Moves by the step, starting over at the low end past the high end.
  int StepIt();
};

class CDateTimeCtrl : public CWnd {
 public:
  /// GDT_VALID with the control's date and time of day, GDT_ERROR without a control.
  DWORD GetTime(CTime& timeDest) const;
  BOOL SetTime(const CTime& timeNew);
  /// A null time is refused: the controls here always hold a date.
  BOOL SetTime(const CTime* pTimeNew);
};
