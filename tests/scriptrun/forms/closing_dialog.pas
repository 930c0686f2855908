uses EntryUnit;
// The dialog shown modally four times, its field empty each time; after
// each wait the modal result and those its close queries saw.
var f, i, shown;
begin
  f := TEntryForm.Create(nil);
  for i := 1 to 4 do begin
    shown := 'Entry ' + IntToStr(i);
    f.Caption := shown;
    f.Amount.Text := '';
    WriteLn('result ' + IntToStr(f.ShowModal) + ', queries' + Copy(f.Caption, Length(shown) + 1, 100));
  end;
  f.Free;
end
