{ Elements at three indexes and more, of Variant and typed arrays (their
  dimensions of unequal lengths): filled, read-modified-written and summed
  in loops the machine may run in registers, beside calls, in a routine's
  locals and in the main block's variables; texts appended to elements in
  place; arrays held by elements; an index past a bound caught. Each gives
  what the statements give one at a time. }
var kinds: Variant;
    c, d, g: Variant;
    i, j, k, n, kind, total: Integer;

function Twice(x: Integer): Integer;
begin
  Result := x * 2;
end;

function Filled(kind, n: Integer): Integer;
var a: Variant; i, j, k, s: Integer;
begin
  a := VarArrayCreate([1, n, -1, n - 1, 0, n + 1], kind);
  for i := 1 to n do
    for j := -1 to n - 1 do
      for k := 0 to n + 1 do
        a[i, j, k] := (i * 5 + j * 3 + k) mod 7;
  for k := 0 to n + 1 do
    for j := -1 to n - 1 do
      for i := 1 to n do
        a[i, j, k] := a[i, j, k] * 3 - a[n + 1 - i, j, k] + 1;
  s := 0;
  for i := 1 to n do
    for j := -1 to n - 1 do
      for k := 0 to n + 1 do
        s := s + a[i, j, k] * (k + 1) - Twice(a[i, j, n + 1 - k]);
  Result := s;
end;

begin
  kinds := VarArrayCreate([0, 5], 12);
  kinds[0] := 12; kinds[1] := 3; kinds[2] := 5; kinds[3] := 2; kinds[4] := 20; kinds[5] := 6;
  for kind := 0 to 5 do
    WriteLn('kind ' + VarToStr(kinds[kind]) + ': ' + IntToStr(Filled(kinds[kind], 4)));
  n := 3;
  c := VarArrayCreate([0, n, 0, n, 0, n], 12);
  for i := 0 to n do
    for j := 0 to n do
      for k := 0 to n do
        c[i, j, k] := '';
  for i := 0 to n do
    for j := 0 to n do
      for k := 0 to n do
        c[i, j, k] := c[i, j, k] + IntToStr(i) + IntToStr(j) + IntToStr(k);
  for k := 0 to 3 do
    c[1, 2, 3] := c[1, 2, 3] + '-' + IntToStr(k);
  WriteLn('texts: ' + c[0, 0, 0] + ' ' + c[1, 2, 3] + ' ' + c[3, 3, 3]);
  d := VarArrayCreate([0, 1, 0, 2, 0, 1, 0, 2], 3);
  total := 0;
  for i := 0 to 1 do
    for j := 0 to 2 do
      for k := 0 to 1 do
        for n := 0 to 2 do
        begin
          d[i, j, k, n] := i * 27 + j * 9 + k * 3 + n;
          total := total * 2 mod 1000003 + d[i, j, k, n];
        end;
  WriteLn('four indexes: ' + IntToStr(total));
  g := VarArrayCreate([0, 2], 12);
  for i := 0 to 2 do
    g[i] := VarArrayCreate([0, 1, 0, 3], 5);
  for i := 0 to 2 do
    for j := 0 to 1 do
      for k := 0 to 3 do
        g[i, j, k] := (i + j * 2 + k * 3) / 2;
  total := 0;
  for i := 0 to 2 do
    for j := 0 to 1 do
      for k := 0 to 3 do
        total := total + Trunc(g[i, j, k] * 4) * (i + 1);
  WriteLn('arrays held by elements: ' + IntToStr(total));
  try
    for k := 0 to 4 do
      c[2, 2, k] := c[2, 2, k] + '.';
  except
    WriteLn('caught: ' + LastExceptionMessage + ' at k = ' + IntToStr(k));
  end;
  WriteLn(c[2, 2, 3]);
end.
