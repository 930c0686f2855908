{ Loop and if conditions that join comparisons of different kinds with and
  and or (short-circuit): while, repeat and if, chains of three, a group
  inside another, Boolean variables, whole numbers joined bit by bit, the
  joined value kept in a variable, and elements of typed arrays. Each count
  and value as the plain statements give it. }
var g: Integer;

procedure Run;
var it, n, k, m, c1, c2, c3, c4, c5, c6: Integer; x, y, z: Double; ok, flag: Boolean; v: Variant;
    d, s: Variant;
begin
  // while: a whole number and a Double, joined by and, by or
  it := 0; x := 0.0; c1 := 0;
  while (it < 50) and (x + 0.25 <= 4.0) do
  begin
    x := x + 0.125; it := it + 1; c1 := c1 + it;
  end;
  WriteLn('and ' + IntToStr(it) + ' ' + FloatToStr(x) + ' ' + IntToStr(c1));
  it := 0; x := 10.0; c1 := 0;
  while (it < 5) or (x > 2.5) do
  begin
    x := x / 2; it := it + 1; c1 := c1 + 1;
  end;
  WriteLn('or ' + IntToStr(it) + ' ' + FloatToStr(x) + ' ' + IntToStr(c1));
  // the Double first, the whole number second
  it := 0; x := 1.0;
  while (x < 1000.0) and (it <> 7) do
  begin
    x := x * 1.5; it := it + 1;
  end;
  WriteLn('swapped ' + IntToStr(it) + ' ' + FloatToStr(x));
  // chains of three, and groups inside groups
  c1 := 0; c2 := 0; c3 := 0; c4 := 0; c5 := 0; c6 := 0;
  for n := -3 to 40 do
  begin
    y := n * 0.5;
    if (n > 2) and (y < 15.0) and (n mod 3 <> 0) then c1 := c1 + 1;
    if (n < 0) or (y > 17.5) or (n = 9) then c2 := c2 + n;
    if (n >= 1) and ((y > 10.0) or (n mod 4 = 1)) then c3 := c3 + 1;
    if ((n > 5) or (y < -1.0)) and (n <> 20) then c4 := c4 + 1;
    if not ((n > 10) and (y < 18.0)) then c5 := c5 + 1;
    if ((n > 30) and (y > 16.0)) or ((n < 3) and (y > -1.0)) then c6 := c6 + n else c6 := c6 - 1;
  end;
  WriteLn('chains ' + IntToStr(c1) + ' ' + IntToStr(c2) + ' ' + IntToStr(c3) + ' ' + IntToStr(c4) + ' ' + IntToStr(c5)
          + ' ' + IntToStr(c6));
  // repeat ... until with or, and with and
  it := 0; x := 100.0;
  repeat
    x := x - 7.5; it := it + 1;
  until (it >= 30) or (x < 0.0);
  WriteLn('repeat or ' + IntToStr(it) + ' ' + FloatToStr(x));
  it := 0; x := 0.0;
  repeat
    x := x + 0.5; it := it + 1;
  until (it > 3) and (x >= 6.0);
  WriteLn('repeat and ' + IntToStr(it) + ' ' + FloatToStr(x));
  // a Boolean variable beside a comparison; the joined value kept
  ok := True; it := 0; x := 0.0; c1 := 0;
  while ok and (x < 9.0) do
  begin
    x := x + 1.5; it := it + 1;
    ok := it < 4;
  end;
  flag := (it > 2) and (x > 1.0);
  WriteLn('flag ' + IntToStr(it) + ' ' + FloatToStr(x));
  WriteLn(ok);
  WriteLn(flag);
  c1 := 0;
  for n := 0 to 9 do
  begin
    flag := (n > 3) or (n * 1.5 < 2.0);
    if flag and (n <> 7) then c1 := c1 + 1;
    v := (n > 4) and (n < 8);
  end;
  WriteLn('kept ' + IntToStr(c1));
  WriteLn(v);
  // whole numbers joined bit by bit beside comparisons
  c1 := 0; c2 := 0; c3 := 0;
  for n := 0 to 20 do
  begin
    m := n and 6;
    if (n and 1) and (n > 4) then c1 := c1 + 1;
    if (n > 15) or (n and 4) then c2 := c2 + 1;
    if (m <> 0) and ((n xor 3) > 8) then c3 := c3 + m;
  end;
  WriteLn('bits ' + IntToStr(c1) + ' ' + IntToStr(c2) + ' ' + IntToStr(c3));
  // elements of typed arrays (Double, Single, Currency, text) in the condition
  d := VarArrayCreate([0, 15], 5);
  s := VarArrayCreate([0, 15], 8);
  for n := 0 to 15 do
  begin
    d[n] := n * 0.75;
    s[n] := n * 2.5;
  end;
  k := 0; c1 := 0;
  while (k < 15) and ((d[k] < 8.0) or (s[k] > 36)) do
  begin
    c1 := c1 + k; k := k + 1;
  end;
  WriteLn('elements ' + IntToStr(k) + ' ' + IntToStr(c1));
  c2 := 0;
  for k := 0 to 15 do
    if (s[k] > 10) and (d[k] <= 9.0) or (k = 0) then c2 := c2 + 1;
  WriteLn('elements if ' + IntToStr(c2));
  // a global in the condition; an error inside the joined condition
  g := 0; it := 0;
  while (g < 6) and (it * 1.0 < 100.0) do
  begin
    g := g + 1; it := it + g;
  end;
  WriteLn('global ' + IntToStr(g) + ' ' + IntToStr(it));
  z := 0.0; c1 := 0;
  try
    for n := 3 downto -1 do
      if (n > -5) and (10 div n > 2) then c1 := c1 + 1;
  except
    WriteLn('error after ' + IntToStr(c1) + ': ' + LastExceptionMessage);
  end;
end;

begin
  Run;
end.
