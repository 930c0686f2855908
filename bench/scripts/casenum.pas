var codes: array[64];
    i, code, s, n: Integer;
begin
  for i := 0 to 63 do
    codes[i] := i * 37 mod 41;
  s := 0;
  n := 0;
  for i := 1 to 300000 do
  begin
    code := codes[i mod 64];
    case code of
      0: s := s + 1;
      1: s := s + code;
      2, 3: s := s - 2;
      4: n := n + 1;
      5, 6, 7: s := s xor code;
      12: s := s + 12;
      20: n := n + 2;
      33: s := s - code;
      40: n := n + i mod 3;
    else
      n := n - 1;
    end;
  end;
  WriteLn(IntToStr(s) + ' ' + IntToStr(n));
end.
