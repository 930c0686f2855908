uses CloseUnit;
// A modal form's wait ends once it closes (by its modal result, or by
// Close) whatever its OnClose's action but caNone: caMinimize, caHide and
// caFree end it too, and the form can wait again. Closed while it is not
// modal, the form goes as its action says.
var f, i, actions, names;
function YesNo(B);
begin
  if B then Result := 'yes' else Result := 'no';
end;
begin
  actions := [caMinimize, caHide];
  names := ['caMinimize', 'caHide'];
  for i := 0 to 1 do begin
    f := TCloseForm.Create(nil);
    f.Name := 'Form' + IntToStr(i);
    f.CloseAction := actions[i];
    f.Ending := 'result';
    WriteLn(names[i] + ', modal result: ' + IntToStr(f.Wait));
    f.Ending := 'close';
    WriteLn(names[i] + ', closed: ' + IntToStr(f.Wait));
    WriteLn('visible ' + YesNo(f.Visible));
    f.Show;
    f.Close;
    WriteLn('shown and closed, visible ' + YesNo(f.Visible) + ', minimized '
            + YesNo(f.WindowState = wsMinimized));
    f.Free;
  end;
  f := TCloseForm.Create(nil);
  f.Name := 'Freed';
  f.CloseAction := caFree;
  f.Ending := 'result';
  WriteLn('caFree, modal result: ' + IntToStr(f.Wait));
  WriteLn('end');
end
