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
    if code = 0 then s := s + 1
    else if code = 1 then s := s + code
    else if (code = 2) or (code = 3) then s := s - 2
    else if code = 4 then n := n + 1
    else if (code = 5) or (code = 6) or (code = 7) then s := s xor code
    else if code = 12 then s := s + 12
    else if code = 20 then n := n + 2
    else if code = 33 then s := s - code
    else if code = 40 then n := n + i mod 3
    else n := n - 1;
  end;
  WriteLn(IntToStr(s) + ' ' + IntToStr(n));
end.
