var s, t: string; i: Integer;
begin
  s := 'Hello';
  WriteLn(s[1]);
  WriteLn(s[5]);
  t := '';
  for i := 5 downto 1 do
    t := t + s[i];
  WriteLn(t);
  s[1] := 'J';
  WriteLn(s);
  WriteLn('It''s' + #33);
  WriteLn('a' + 'b' + 'c');
  if 'abc' < 'abd' then WriteLn('less');
  if 'B' < 'a' then WriteLn('upper first');
  if s = 'Jello' then WriteLn('equal');
end.
