{$FORM TLaterForm, Later.dfm}
// A window a dialog opens while it waits (and the forms around it): its
// caption counts the clicks on Count and the turns of the wheel over Pad.
var Base, Clicks, Turns;

procedure Shows;
begin
  Caption := Base + ' ' + IntToStr(Clicks) + ' ' + IntToStr(Turns);
end;

procedure Named(Name, X, Y);
begin
  Base := Name;
  Clicks := 0;
  Turns := 0;
  Left := X;
  Top := Y;
  Shows;
end;

procedure CountButtonClick(Sender);
begin
  Clicks := Clicks + 1;
  Shows;
end;

procedure PadMouseWheelDown(Sender; Shift; MousePos; var Handled);
begin
  Turns := Turns + 1;
  Shows;
end;

procedure FormClose(Sender; var Action);
begin
  WriteLn(Base + ' closed');
end;

// A modal form opened from this one.
procedure ModalButtonClick(Sender);
var f;
begin
  f := TLaterForm.Create(nil);
  f.Named('Inner', 350, 300);
  WriteLn('inner ' + IntToStr(f.ShowModal));
  f.Free;
end;

begin
end
