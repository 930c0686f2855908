// Text built by concatenation, with numbers and library routines.
var s, t: string; i: Integer;
begin
  s := 'audit';
  t := s + '-' + UpperCase(s) + '-' + IntToStr(Length(s));
  WriteLn(t);
  s := '';
  for i := 1 to 5 do s := s + Chr(64 + i);
  WriteLn(s + ' ' + Copy(s, 2, 3) + ' ' + IntToStr(Pos('CD', s)));
  WriteLn('say "hi" ' + 'it''s');
  WriteLn(IntToStr(1 + 2) + IntToStr(3 * 4));
  WriteLn(FloatToStr(2.5) + '|' + Trim('  x  ') + '|');
end.
