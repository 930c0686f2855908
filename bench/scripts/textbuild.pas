// A text built line by line: each line joined to the text in one statement.
var s, name: string; i: Integer;
begin
  s := '';
  name := 'item';
  for i := 1 to 100000 do
    s := s + name + IntToStr(i) + ';' + #13#10;
  WriteLn(IntToStr(Length(s)) + ' ' + Copy(s, Length(s) - 6, 5));
end.
