#FORM TLaterForm, Later.dfm
' A window a dialog opens while it waits (and the forms around it): its
' caption counts the clicks on Count and the turns of the wheel over Pad.
DIM Base, Clicks, Turns

SUB Shows
  Caption = Base + " " + IntToStr(Clicks) + " " + IntToStr(Turns)
END SUB

SUB Named(Name, X, Y)
  Base = Name
  Clicks = 0
  Turns = 0
  Left = X
  Top = Y
  Shows
END SUB

SUB CountButtonClick(Sender)
  Clicks = Clicks + 1
  Shows
END SUB

SUB PadMouseWheelDown(Sender, Shift, MousePos, ByRef Handled)
  Turns = Turns + 1
  Shows
END SUB

SUB FormClose(Sender, ByRef Action)
  WriteLn(Base + " closed")
END SUB

' A modal form opened from this one.
SUB ModalButtonClick(Sender)
  DIM f
  f = TLaterForm.Create(Nothing)
  f.Named("Inner", 350, 300)
  WriteLn("inner " + IntToStr(f.ShowModal))
  f.Free
END SUB
