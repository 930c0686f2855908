{$FORM TCloseForm, Close.dfm}
// A form whose OnClose sets the close action the script gives it, and
// whose timer ends its modal wait (by a modal result or by closing it) on
// its second tick; at its fiftieth it hides the form, a wait that never
// ended.
var CloseAction, Ending, Ticks;
procedure Closing(Sender; var Action);
begin
  WriteLn(Name + ' closes');
  Action := CloseAction;
end;
procedure Tick(Sender);
begin
  Ticks := Ticks + 1;
  if Ticks = 2 then begin
    if Ending = 'result' then ModalResult := mrOk else Close;
  end else if Ticks = 50 then begin
    Tk.Enabled := False;
    WriteLn(Name + ' hidden by its timer');
    Hide;
  end;
end;
// Shows the form modally until its timer ends the wait.
function Wait;
begin
  Ticks := 0; Tk.Enabled := True;
  Result := ShowModal;
  Tk.Enabled := False;
end;
begin
end
