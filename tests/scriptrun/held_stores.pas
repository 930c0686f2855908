{ Numbers stored in loops over texts held as their numbers: Integers and
  Doubles (whole, -0, near 1E15 in size, with a fraction) into arrays of
  each text kind, with a text among them that owns its string, and into a
  Variant array whose elements hold such texts; then Currency elements
  read in loops: whole, with units in the lowest places, near the size up
  to which the loops keep them whole, and the range's ends; Integers and
  Int64s, below 0 too, into LongWord elements. Each value with its kind (a Currency rounds a product by 0.00001 to its scale). }

function Kind(v: Variant): string;
begin
  if VarIsStr(v) then Result := 'S'
  else if VarIsOrdinal(v) then Result := 'I'
  else if VarIsFloat(v) then Result := 'F' + VarToStr(v * 0.00001)
  else Result := '?';
end;

function Show(v: Variant): string;
begin
  Result := VarToStr(v) + ':' + Kind(v);
end;

function Line(a: Variant): string;
var i: Integer;
begin
  Result := '';
  for i := VarArrayLowBound(a, 1) to VarArrayHighBound(a, 1) do
    Result := Result + ' ' + Show(a[i]);
end;

procedure Stores(kind: Integer);
var a, b, d: Variant; i: Integer;
begin
  d := VarArrayCreate([0, 9], 5);
  d[0] := 123; d[1] := -0.5 * 0; d[2] := 999999999999999; d[3] := -999999999999999; d[4] := 1E15;
  d[5] := -1E15; d[6] := 2.5; d[7] := -0.25; d[8] := 4503599627370496; d[9] := -8;
  a := VarArrayCreate([0, 9], kind);
  for i := 0 to 9 do
    a[i] := i;
  a[4] := 'own';
  for i := 9 downto 5 do
    a[i] := a[i] * 3 - 7;
  for i := 0 to 3 do
    a[i] := a[i] * 2;
  WriteLn(IntToStr(kind) + ' whole:' + Line(a));
  for i := 0 to 9 do
    a[i] := i * 7 - 20;
  WriteLn(IntToStr(kind) + ' integers:' + Line(a));
  for i := 0 to 9 do
    a[i] := d[i] * 1;
  WriteLn(IntToStr(kind) + ' doubles:' + Line(a));
  for i := 0 to 9 do
    a[i] := i - 3;
  b := VarArrayCreate([0, 9], 12);
  for i := 0 to 9 do
    b[i] := a[i];
  for i := 0 to 4 do
    b[i] := i * 2;
  for i := 5 to 9 do
    b[i] := d[i] * 1;
  WriteLn(IntToStr(kind) + ' variants:' + Line(b));
end;

procedure Currencies;
var c, p, q, r, s: Variant; i: Integer;
begin
  c := VarArrayCreate([0, 13], 6);
  c[0] := 3; c[1] := 3.0005; c[2] := -3.0005; c[3] := 0.0016; c[4] := 0.0625; c[5] := -0.0016;
  c[6] := 549755813888; c[7] := -549755813888; c[8] := 549755813889; c[9] := -549755813889;
  c[10] := 12.5; c[11] := 0.0001; c[12] := 922337203685477; c[13] := -922337203685470.9999;
  p := VarArrayCreate([0, 13], 12);
  q := VarArrayCreate([0, 13], 12);
  r := VarArrayCreate([0, 13], 12);
  s := VarArrayCreate([0, 13], 12);
  for i := 0 to 13 do
  begin
    p[i] := c[i] - 1;
    q[i] := c[i] div 2;
    r[i] := c[i] mod 7;
    s[i] := c[i] < 3;
  end;
  WriteLn('currency -1:' + Line(p));
  WriteLn('currency div 2:' + Line(q));
  WriteLn('currency mod 7:' + Line(r));
  WriteLn('currency < 3:' + Line(s));
  for i := 0 to 11 do
  begin
    p[i] := c[i] * 3 + 1;
    q[i] := c[i] + c[i];
  end;
  WriteLn('currency *3+1:' + Line(p));
  WriteLn('currency twice:' + Line(q));
end;

procedure LongWords;
var w: Variant; i: Integer;
begin
  w := VarArrayCreate([0, 7], 19);
  for i := 0 to 7 do
    w[i] := (i * 5 - 12) mod 1000;
  WriteLn('longword integers:' + Line(w));
  for i := 0 to 7 do
    w[i] := (i - 4) * 1073741824;
  WriteLn('longword int64s:' + Line(w));
end;

begin
  Stores(8);
  Stores(256);
  Stores(258);
  Currencies;
  LongWords;
end.
