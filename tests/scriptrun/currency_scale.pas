// Whole numbers past 2^31 / 10^4 (214,748) stored into Currency elements:
// a Currency holds its number times 10^4 in 64 bits, which an Integer's
// 32 bits cannot hold. Integer results of loops run in registers, of
// statements and of variables, into one- and two-dimensional Currency
// arrays, on both sides of zero and at the Integer's own edges.
var c, d: Variant; i, j, k, n, m, s;
begin
  c := VarArrayCreate([0, 9], 6);
  d := VarArrayCreate([0, 1, 0, 4], 6);
  k := 250000;
  for i := 0 to 9 do
    c[i] := i * 100000 + k;
  WriteLn(VarToStr(c[0]) + ' ' + VarToStr(c[1]) + ' ' + VarToStr(c[9]));
  s := 0;
  for i := 0 to 9 do
  begin
    c[i] := -i * 300007 - 1;
    s := s + c[i];
  end;
  WriteLn(VarToStr(c[1]) + ' ' + VarToStr(c[9]) + ' ' + VarToStr(s));
  n := 2147483647;
  c[0] := n;
  c[1] := n - 1;
  c[2] := -n - 1;
  c[3] := k * 3;
  m := 5;
  c[4] := m * 200000;
  c[5] := 214749;
  c[6] := -214749;
  c[7] := 214748;
  WriteLn(VarToStr(c[0]) + ' ' + VarToStr(c[1]) + ' ' + VarToStr(c[2]) + ' ' + VarToStr(c[3]) + ' ' +
          VarToStr(c[4]) + ' ' + VarToStr(c[5]) + ' ' + VarToStr(c[6]) + ' ' + VarToStr(c[7]));
  for i := 0 to 1 do
    for j := 0 to 4 do
      d[i, j] := (i + 1) * j * 1000000 - 7;
  WriteLn(VarToStr(d[0, 4]) + ' ' + VarToStr(d[1, 3]) + ' ' + VarToStr(d[1, 0]));
  for i := 0 to 9 do
    c[i] := c[i] + i * 400000;
  WriteLn(VarToStr(c[2]) + ' ' + VarToStr(c[9]));
  // an Integer variable stored as it stands, in a loop and outside one
  for i := 0 to 9 do
  begin
    n := i * 250000 - 1000000;
    c[i] := n;
  end;
  WriteLn(VarToStr(c[0]) + ' ' + VarToStr(c[3]) + ' ' + VarToStr(c[9]));
  // results of div, mod, and, or, shl (Integers), in a loop and outside one
  for i := 0 to 9 do
    c[i] := (i * 300007) mod 2000003;
  WriteLn(VarToStr(c[1]) + ' ' + VarToStr(c[7]) + ' ' + VarToStr(c[9]));
  for i := 0 to 9 do
    c[i] := -(i * 900001) div 3;
  WriteLn(VarToStr(c[1]) + ' ' + VarToStr(c[9]));
  for i := 0 to 9 do
    c[i] := (i shl 20) or 7;
  WriteLn(VarToStr(c[1]) + ' ' + VarToStr(c[9]));
  for i := 0 to 9 do
    c[i] := (i * 1000003) and 16777215;
  WriteLn(VarToStr(c[2]) + ' ' + VarToStr(c[9]));
  k := 7654321;
  c[0] := k mod 7000000;
  c[1] := k div 2;
  c[2] := -k div 3;
  c[3] := k and 8388607;
  c[4] := 2147483647 mod 2147483646 + 1000000;
  WriteLn(VarToStr(c[0]) + ' ' + VarToStr(c[1]) + ' ' + VarToStr(c[2]) + ' ' + VarToStr(c[3]) + ' ' +
          VarToStr(c[4]));
end.
