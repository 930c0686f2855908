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
    case code + 1 of
      1: s := s + 1;
      2: s := s + code;
      3, 4: s := s - 2;
      5: n := n + 1;
      6, 7, 8: s := s xor code;
      13: s := s + 12;
      21: n := n + 2;
      34: s := s - code;
      41: n := n + i mod 3;
    else
      n := n - 1;
    end;
  end;
  WriteLn(IntToStr(s) + ' ' + IntToStr(n));
end.
