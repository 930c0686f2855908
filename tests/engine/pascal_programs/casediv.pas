var i: Integer;

procedure Show(n: Integer);
begin
  case n of
    0: WriteLn('zero');
    1, 2, 3: WriteLn('small');
    10: begin WriteLn('ten'); WriteLn('exactly'); end;
  else
    WriteLn('other');
  end;
end;

begin
  Show(0); Show(2); Show(10); Show(-4);
  WriteLn(7 div 2);
  WriteLn(-7 div 2);
  WriteLn(7 div -2);
  WriteLn(-7 mod 2);
  WriteLn(7 mod -2);
  WriteLn(-8 mod 3);
  for i := -3 to 3 do
    WriteLn(i * 5 div 3);
  WriteLn(1 shl 10);
  WriteLn(1000 shr 3);
  WriteLn(12 and 10);
  WriteLn(12 or 3);
  WriteLn(12 xor 10);
end.
