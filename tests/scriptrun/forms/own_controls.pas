uses OwnUnit;
// Indexes on a form's global reach its value, for reading and writing,
// nested too, through a typed and an untyped variable; controls of the
// form file are freed by the script (in their own OnClick, from the main
// block with what lies on them), run none of their handlers as they go,
// and are freed once.
var f: TOwnForm;
var u, field, before;
begin
  f := TOwnForm.Create(nil);
  u := f;
  WriteLn(f.Names[1] + '!');
  f.Names[1] := 'x';
  WriteLn(f.NameOf(1) + ' ' + u.Names[1]);
  u.Names[2] := 'y';
  WriteLn(f.NameOf(2));
  WriteLn(f.Grid[1, 1]);
  f.Grid[0, 1] := 'g01';
  WriteLn(u.Grid[0, 1]);
  WriteLn(f.Nest[1][2] + ' ' + u.Nest[1, 2]);
  u.Nest[1][0] := 'n10';
  WriteLn(f.Nest[1][0]);
  WriteLn(f.Nest[1][2][2]);
  try WriteLn(f.Names[3]); except WriteLn(LastExceptionMessage); end;
  f.Log := 5;
  try WriteLn(f.Log[1]); except WriteLn(LastExceptionMessage); end;
  try u.Log[1] := 2; except WriteLn(LastExceptionMessage); end;
  f.Log := '';
  f.Show;
  f.FreeButton.Click;
  WriteLn('log:' + f.Log);
  try f.FreeButton.Click; except WriteLn('button: ' + LastExceptionMessage); end;
  f.Other.Click;
  field := f.Field;
  field.Text := 'typed';
  before := f.ComponentCount;
  f.Group.Free;
  WriteLn('components: ' + IntToStr(before) + ' ' + IntToStr(f.ComponentCount));
  try field.Text := 'gone'; except WriteLn('field: ' + LastExceptionMessage); end;
  try f.Group.Caption := 'gone'; except WriteLn('group: ' + LastExceptionMessage); end;
  f.Free;
  WriteLn('end');
end
