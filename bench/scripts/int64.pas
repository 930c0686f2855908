var a, b, c, i, round, total: Int64;
begin
  total := 0;
  for round := 1 to 10 do
  begin
    a := 1234567890123 + round;
    b := 987654321;
    for i := 1 to 40000 do
    begin
      a := (a * 31 + i) mod 1000000000039;
      b := (b xor (a shr 7)) and 1073741823;
      c := a div 1000003 + b mod 65521;
      total := (total + c) mod 4611686018427387;
    end;
  end;
  WriteLn(IntToStr(total) + ' ' + IntToStr(a) + ' ' + IntToStr(b));
end.
