{ Numbers stored in loops over texts held as their numbers: Integers and
  Doubles (whole, -0, near 1E15 in size, with a fraction) into arrays of
  each text kind, with a text among them that owns its string, and into a
  Variant array whose elements hold such texts; then Currency elements
  read in loops: whole, with units in the lowest places, near the size up
  to which the loops keep them whole, and the range's ends; Integers and
  Int64s, below 0 too, into LongWord elements. Each value with its kind (a Currency rounds a product by 0.00001 to its scale).
  Then Singles: Doubles rounded into them (beyond their range, denormal,
  -0, ties), Integers and Int64s (rounded twice, through a Double), read
  by + - * / div mod and comparisons, moved, in loops with and without a
  Double beside them, over an array of Doubles by the same loop, and over
  an array another variable comes to share within the loop; LongWords
  near 0 and 2^32 read and written by the same. Then the ends of each
  narrower whole kind (and of Booleans, Integers, Int64s and Singles)
  read by + - * div mod and compared in loops of Integers alone, and
  Currencies compared with each other, Integers and a large Int64, and
  added to Integers, then to Booleans. Then texts of each kind, held as
  their numbers (below 0, beyond 32 bits) or written ('007', '+5', ' 7',
  '1e3', '$10', a decimal, '-0', digits beyond 64 bits), compared with
  Integers and Int64s (variables and constants, on either side) and with
  each other (empty and other texts among them); and texts held as
  decimals (halves, -0), as whole numbers beyond 32 bits, or written read
  by div, mod and and. Last, one loop's elements read
  from an array of Currencies, then of Doubles, Variants, Integers and
  Currencies again (another low bound), beside a Double and a text, and
  reads past the end and products past the range of Currencies. Then
  Currencies compared with a text variable; Doubles and Dates rounded
  into each whole kind; Currencies past 2^43 in scale read by div, mod
  and and, and beside Integers. }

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

procedure Singles;
var s, d, v, b: Variant; i, k, n: Integer; big, x: Int64; f: Double;
begin
  d := VarArrayCreate([0, 11], 5);
  d[0] := 0.1; d[1] := 16777217; d[2] := 1E39; d[3] := -1E39; d[4] := 1E-45; d[5] := 3E-45;
  d[6] := 7E-46; d[7] := -0.5 * 0; d[8] := 3.4028235E38; d[9] := 2.5; d[10] := -2.5; d[11] := 1.17549435E-38;
  s := VarArrayCreate([0, 11], 4);
  for i := 0 to 11 do
    s[i] := d[i] * 1;
  WriteLn('single doubles:' + Line(s));
  for i := 0 to 11 do
    s[i] := s[i] / 2;
  WriteLn('single halves:' + Line(s));
  for i := 0 to 11 do
    s[i] := d[i] * 1;
  v := VarArrayCreate([0, 11], 12);
  b := VarArrayCreate([0, 11], 12);
  for i := 0 to 11 do
  begin
    v[i] := s[i];
    if s[i] > 1 then
      b[i] := s[i] - 1
    else
      b[i] := s[i] < 0;
  end;
  WriteLn('single moved:' + Line(v));
  WriteLn('single compared:' + Line(b));
  for i := 0 to 11 do
    if (i <> 2) and (i <> 3) and (i <> 8) then
      b[i] := s[i] * 3 + i
    else
      b[i] := s[i] > 0;
  WriteLn('single arith:' + Line(b));
  for i := 0 to 11 do
    if (i = 0) or (i = 1) or (i = 9) or (i = 10) then
      b[i] := s[i] div 1 + s[i] mod 2
    else
      b[i] := i;
  WriteLn('single div mod:' + Line(b));
  n := 2147483647;
  for i := 0 to 11 do
    s[i] := n - i * 16777215;
  WriteLn('single integers:' + Line(s));
  big := 9007199254740992;
  for i := 0 to 11 do
    s[i] := big + 536870912 + i - 4;
  WriteLn('single int64s:' + Line(s));
  { the same beside a Double }
  f := 0.5;
  for i := 0 to 11 do
  begin
    s[i] := (n - i * 16777215) mod 2147483647;
    f := f + s[i];
  end;
  WriteLn('single integers beside a double:' + Line(s));
  for i := 0 to 11 do
  begin
    s[i] := (i * 7 - 40) mod 1000;
    f := f + s[i];
  end;
  WriteLn('single small integers beside a double:' + Line(s));
  for i := 0 to 11 do
  begin
    s[i] := big + 536870912 + i - 4;
    f := f + s[i];
  end;
  WriteLn('single int64s beside a double:' + Line(s));
  { Doubles in the registers from the start }
  f := 0.5;
  for i := 0 to 11 do
  begin
    s[i] := f + i * 16777216;
    f := f * 3;
  end;
  WriteLn('single from doubles:' + Line(s));
  for k := 0 to 2 do
    for i := 0 to 11 do
      s[i] := s[i] * 0.7 + k;
  WriteLn('single rounds:' + Line(s));
end;

{ One loop over arrays of Singles and Doubles in turn, and over an array
  of Singles that another variable shares. }
procedure Halves(a: Variant; name: string);
var i: Integer;
begin
  for i := 0 to 3 do
    a[i] := i * 0.3 + a[i] / 4;
  WriteLn('halves ' + name + ':' + Line(a));
end;

procedure SharedSingles;
var s, t: Variant; i: Integer; f: Double;
begin
  s := VarArrayCreate([0, 7], 4);
  for i := 0 to 7 do
    s[i] := i + 0.1;
  Halves(s, 'single');
  t := VarArrayCreate([0, 3], 5);
  for i := 0 to 3 do
    t[i] := i + 0.1;
  Halves(t, 'double');
  Halves(s, 'single');
  t := s;
  for i := 0 to 3 do
    s[i] := i * 0.7;
  WriteLn('shared:' + Line(t) + ' /' + Line(s));
  f := 0.5;
  for i := 0 to 7 do
  begin
    s[i] := f;
    f := f * 3;
    if i = 3 then
      t := s;
  end;
  WriteLn('shared midway:' + Line(t) + ' /' + Line(s));
  for i := 0 to 3 do
    t[i] := s[3 - i];
  WriteLn('single into single:' + Line(t));
end;

procedure LongWordEdges;
var w, v: Variant; i, n: Integer; x: Int64; f: Double;
begin
  w := VarArrayCreate([0, 7], 19);
  n := -2147483647;
  for i := 0 to 7 do
    w[i] := n - 1 + i * 613566756;
  WriteLn('longword sums:' + Line(w));
  n := -2147483647 - 1;
  for i := 0 to 7 do
  begin
    w[i] := n;
    n := n div 5 + 1;
  end;
  WriteLn('longword integers:' + Line(w));
  { the same beside a Double }
  n := 2147483647;
  f := 0.5;
  for i := 0 to 7 do
  begin
    w[i] := (i * 5 - 12) mod 1000;
    f := f + w[i];
  end;
  WriteLn('longword integers beside a double:' + Line(w));
  x := 4294967294;
  for i := 0 to 7 do
    w[i] := x + i - 3;
  WriteLn('longword int64s:' + Line(w));
  v := VarArrayCreate([0, 7], 12);
  for i := 0 to 7 do
  begin
    if w[i] > 2147483647 then
      v[i] := w[i] * 2 - w[i] div 3 + w[i] mod 10
    else
      v[i] := w[i];
  end;
  WriteLn('longword read:' + Line(v));
  for i := 0 to 7 do
    w[i] := w[i] * 3;
  WriteLn('longword times 3:' + Line(w));
  { a Double in the registers from the start }
  f := 0.5;
  for i := 0 to 7 do
  begin
    v[i] := w[i] + f;
    w[i] := w[i] div 2 - i;
    f := f + 1;
  end;
  WriteLn('longword beside doubles:' + Line(v) + ' /' + Line(w));
end;

procedure NarrowReads;
var kinds: array[9];
    vals: array[72];
    a, v, s: Variant; k, i, n, c, m: Integer;
begin
  kinds[0] := 2; kinds[1] := 16; kinds[2] := 17; kinds[3] := 18; kinds[4] := 19;
  kinds[5] := 11; kinds[6] := 3; kinds[7] := 20; kinds[8] := 4;
  { each kind's ends, a repeated value and -1 (stored as the kind wraps it) }
  for i := 0 to 71 do
    vals[i] := 0;
  vals[0] := -32768; vals[1] := -32767; vals[2] := -1; vals[3] := -1; vals[4] := 0; vals[5] := 1; vals[6] := 32767; vals[7] := 32766;
  vals[8] := -128; vals[9] := 127; vals[10] := -1; vals[11] := -1; vals[12] := 0; vals[13] := -127; vals[14] := 126; vals[15] := 1;
  vals[16] := 255; vals[17] := 0; vals[18] := 128; vals[19] := 128; vals[20] := 127; vals[21] := 1; vals[22] := -1; vals[23] := 200;
  vals[24] := 65535; vals[25] := 32768; vals[26] := 32767; vals[27] := 32767; vals[28] := 0; vals[29] := -1; vals[30] := 1; vals[31] := 40000;
  vals[32] := 4294967295; vals[33] := 2147483648; vals[34] := 2147483647; vals[35] := 2147483647; vals[36] := 0; vals[37] := -1; vals[38] := 1; vals[39] := 3000000000;
  vals[40] := True; vals[41] := False; vals[42] := True; vals[43] := True; vals[44] := False; vals[45] := False; vals[46] := True; vals[47] := False;
  vals[48] := -2147483648; vals[49] := 2147483647; vals[50] := -1; vals[51] := -1; vals[52] := 0; vals[53] := 1; vals[54] := -7; vals[55] := 7;
  vals[56] := 9007199254740993; vals[57] := -9007199254740993; vals[58] := -1; vals[59] := -1; vals[60] := 0; vals[61] := 1; vals[62] := 4294967296; vals[63] := -4294967296;
  vals[64] := 2.5; vals[65] := -2.5; vals[66] := 0.5; vals[67] := 0.5; vals[68] := 0; vals[69] := -1; vals[70] := 3.5; vals[71] := 1E10;
  v := VarArrayCreate([0, 7], 12);
  s := VarArrayCreate([0, 7], 12);
  for k := 0 to 8 do
  begin
    a := VarArrayCreate([0, 7], kinds[k]);
    for i := 0 to 7 do
      a[i] := vals[k * 8 + i];
    WriteLn('narrow ' + IntToStr(kinds[k]) + ':' + Line(a));
    try
      { + - * div mod and a comparison of two elements, in a loop of
        Integers alone; a move keeps the element as it is }
      for i := 1 to 7 do
      begin
        v[i] := a[i] * 3 + a[i - 1] div 2 - a[i] mod 7;
        if a[i] > a[i - 1] then
          s[i] := a[i] - a[i - 1]
        else
          s[i] := a[i];
      end;
      WriteLn(' read:' + Line(v) + ' /' + Line(s));
    except
      WriteLn(' read raised');
    end;
    m := 1;
    for i := 0 to 7 do
    begin
      c := 0;
      if a[i] < m then c := c + 1;
      if a[i] <= a[7 - i] then c := c + 2;
      if a[i] <> a[7 - i] then c := c + 4;
      if a[i] >= 0 then c := c + 8;
      if a[i] = a[i xor 1] then c := c + 16;
      v[i] := c;
    end;
    WriteLn(' compared:' + Line(v));
    try
      for i := 0 to 7 do
        a[i] := a[i] * 3 - a[7 - i];
      WriteLn(' written:' + Line(a));
    except
      WriteLn(' written raised');
    end;
  end;
end;

procedure CurrencyCompares;
var c, v: Variant; i, j, b: Integer; big: Int64;
begin
  c := VarArrayCreate([0, 7], 6);
  c[0] := 3; c[1] := 3; c[2] := -3; c[3] := 3.0001; c[4] := 549755813888; c[5] := 549755813889;
  c[6] := -549755813888; c[7] := 0;
  v := VarArrayCreate([0, 7], 12);
  big := 9007199254740993;
  for i := 0 to 7 do
  begin
    b := 0;
    for j := 0 to 7 do
    begin
      if c[i] < c[j] then b := b + 1;
      if c[i] = c[j] then b := b + 10;
      if c[i] >= c[j] then b := b + 100;
    end;
    if c[i] > 3 then b := b + 1000;
    if c[i] <= big then b := b + 10000;
    if big - 2 * big > c[i] then b := b + 100000;
    if c[i] <> i - 4 then b := b + 1000000;
    v[i] := b;
  end;
  WriteLn('currency compared:' + Line(v));
end;

procedure CurrencyBesideBoolean;
var c, p, q, b: Variant; i: Integer;
begin
  c := VarArrayCreate([0, 7], 6);
  for i := 0 to 7 do
    c[i] := i * 3;
  p := VarArrayCreate([0, 7], 12);
  q := VarArrayCreate([0, 7], 12);
  { a whole Currency beside an Integer, then beside True and False }
  b := 1;
  for i := 0 to 7 do
  begin
    if i = 4 then b := True;
    if i = 6 then b := False;
    p[i] := c[i] + b;
    q[i] := b - c[i] * 2;
  end;
  WriteLn('currency beside booleans:' + Line(p) + ' /' + Line(q));
end;

procedure TextCompares(kind: Integer);
var a, b, r, q: Variant; i, n, m: Integer; big: Int64;
begin
  a := VarArrayCreate([0, 19], kind);
  for i := 0 to 19 do
    a[i] := i * 37 - 300;
  for i := 3 to 5 do
    a[i] := i * 1000000000 - 1147483648;
  a[0] := '99999999999999999999'; a[1] := '007'; a[2] := '7'; a[14] := '+5'; a[15] := ' 7';
  a[16] := '1e3'; a[17] := '$10'; a[18] := VarToStr(2.5); a[19] := '-0';
  b := VarArrayCreate([0, 19], kind);
  for i := 0 to 19 do
    b[i] := a[i];
  b[6] := ''; b[7] := 'abc'; b[8] := '10'; b[9] := '9';
  n := 7;
  big := 2000000000;
  big := big * 2;
  r := VarArrayCreate([0, 19], 12);
  q := VarArrayCreate([0, 19], 12);
  for i := 0 to 19 do
  begin
    m := 0;
    if a[i] < n then m := m + 1;
    if a[i] <= 7 then m := m + 2;
    if a[i] > big then m := m + 4;
    if a[i] >= -300 then m := m + 8;
    if a[i] = n then m := m + 16;
    if a[i] <> 1852516352 then m := m + 32;
    if n < a[i] then m := m + 64;
    if -152 >= a[i] then m := m + 128;
    if big <= a[i] then m := m + 256;
    r[i] := m;
    m := 0;
    if b[i] < b[19 - i] then m := m + 1;
    if b[i] <= b[(i + 7) mod 20] then m := m + 2;
    if b[i] > b[19 - i] then m := m + 4;
    if b[i] >= b[(i + 3) mod 20] then m := m + 8;
    if b[i] = b[19 - i] then m := m + 16;
    if b[i] <> b[(i + 1) mod 20] then m := m + 32;
    q[i] := m;
  end;
  WriteLn(IntToStr(kind) + ' texts beside numbers:' + Line(r));
  WriteLn(IntToStr(kind) + ' texts beside texts:' + Line(q));
end;

procedure TextDivisions(kind: Integer);
var a, d, r: Variant; i: Integer;
begin
  d := VarArrayCreate([0, 11], 5);
  d[0] := 2.5; d[1] := 3.5; d[2] := -2.5; d[3] := -3.5; d[4] := 0.5; d[5] := 1.5;
  d[6] := 2147483648.5; d[7] := -7; d[8] := 99999999999999.5; d[9] := 12; d[10] := -0.5 * 0; d[11] := 6.75;
  a := VarArrayCreate([0, 19], kind);
  for i := 0 to 11 do
    a[i] := d[i] * 1;
  for i := 16 to 19 do
    a[i] := (i - 18) * 4294967298.0 + 1;
  for i := 16 to 19 do
    a[i] := a[i] * 1;
  a[12] := '+5'; a[13] := ' 7 '; a[14] := '1e3'; a[15] := VarToStr(4.5);
  r := VarArrayCreate([0, 19], 12);
  for i := 16 to 19 do
    r[i] := (a[i] div 2) * 1000 + (a[i] mod 3) * 10 + (a[i] and 7);
  for i := 0 to 15 do
    r[i] := (a[i] div 2) * 1000 + (a[i] mod 3) * 10 + (a[i] and 7);
  WriteLn(IntToStr(kind) + ' texts divided:' + Line(r));
end;

{ The same reads from an array of any kind (the loop's reads meet each in
  turn): sums, products, div and mod below 0, comparisons with a Double,
  a text, an Integer and the first element; sums and products with a
  Double and an element with a fraction. }
procedure ReadAll(c: Variant; name: string);
var r, q: Variant; i, lo, hi, b: Integer; d: Double; t: string;
begin
  lo := VarArrayLowBound(c, 1);
  hi := VarArrayHighBound(c, 1);
  r := VarArrayCreate([lo, hi], 12);
  q := VarArrayCreate([lo, hi], 12);
  for i := lo to hi do
    r[i] := c[i] * 2 - c[i] div 3 + c[i] mod 5 - c[lo];
  d := 2.5;
  t := '7';
  for i := lo to hi do
  begin
    b := 0;
    if c[i] > d then b := b + 1;
    if c[i] = t then b := b + 10;
    if c[i] <= c[lo] then b := b + 100;
    if c[i] < i - lo then b := b + 1000;
    q[i] := b;
  end;
  WriteLn(name + ' read:' + Line(r) + ' /' + Line(q));
  { beside a Double and beside an element that is no whole number }
  for i := lo to hi do
  begin
    r[i] := c[i] + c[lo + 2];
    q[i] := c[i] * d - c[i];
    if c[i] < c[lo + 2] then
      q[i] := q[i] + 1000;
  end;
  WriteLn(name + ' beside others:' + Line(r) + ' /' + Line(q));
end;

procedure ReadPast(c: Variant);
var i, j, k: Integer; s: Variant;
begin
  k := 0;
  s := 0;
  try
    for i := 0 to 49 do
    begin
      j := i;
      if i = 40 then j := 100000000;   { far past the end }
      s := s + c[j];
      k := k + 1;
    end;
  except
    WriteLn('read past the end after ' + IntToStr(k) + ': ' + Show(s));
  end;
  k := 0;
  try
    for i := 0 to 39 do
    begin
      s := c[i] * 16777216;
      k := k + 1;
    end;
  except
    WriteLn('product past the range after ' + IntToStr(k) + ': ' + Show(s));
  end;
end;

procedure CurrencyArrays;
var c, d, v, n, e, p: Variant; i: Integer;
begin
  c := VarArrayCreate([0, 7], 6);
  c[0] := 3; c[1] := -7; c[2] := 0.0005; c[3] := -2.5; c[4] := 549755813888; c[5] := -549755813889;
  c[6] := 7; c[7] := -13;
  d := VarArrayCreate([0, 7], 5);
  v := VarArrayCreate([0, 7], 12);
  n := VarArrayCreate([0, 7], 3);
  e := VarArrayCreate([5, 12], 6);
  for i := 0 to 7 do
  begin
    d[i] := c[i];
    v[i] := c[i];
    n[i] := c[i] mod 1000;
    e[i + 5] := c[7 - i];
  end;
  ReadAll(c, 'currency');
  ReadAll(d, 'double');
  ReadAll(v, 'variant');
  ReadAll(n, 'integer');
  ReadAll(e, 'currency from 5');
  p := VarArrayCreate([0, 39], 6);
  for i := 0 to 39 do
    p[i] := i * 3 - 50.5 + i mod 2 / 2;
  p[30] := 549755813888;
  ReadPast(p);
end;

{ Texts held as decimals (halves, below 0, many digits, from 0.001) and
  as whole numbers, beside written texts ('.5', '0.50', '5.5', '1E-5',
  '', 'abc'), compared element against element in a loop by each
  comparison (the first, stored again before each turn's comparisons) (the texts' order: '-0.5' before '10.5' before '5.5' before
  '50'); then the loop of halves whose elements are compared with the
  one before, a Double and an Integer, and rewritten. }
procedure DecimalTextCompares(kind: Integer);
var a, d, q: Variant; i, j, k, m, x: Integer; lim: Double;
begin
  d := VarArrayCreate([0, 23], 5);
  d[0] := -0.5; d[1] := 10.5; d[2] := 5.5; d[3] := 50; d[4] := 5; d[5] := 5.25;
  d[6] := 0.5; d[7] := -10.5; d[8] := 123456789012.125; d[9] := 12345678901.5; d[10] := 0.001;
  d[11] := -0.5 * 0; d[12] := 2147483648.5; d[13] := -5.5; d[14] := 0.125; d[15] := 55;
  d[16] := 5.5; d[17] := -50; d[18] := 999999999999999; d[19] := 0.12;
  a := VarArrayCreate([0, 23], kind);
  for i := 0 to 19 do
    a[i] := d[i] * 1;
  a[20] := '.5'; a[21] := '0.50'; a[22] := '1E-5'; a[23] := VarToStr(5.5);
  q := VarArrayCreate([0, 23], 12);
  for i := 0 to 19 do
  begin
    m := 0;
    for j := 0 to 19 do
    begin
      a[i] := d[i] * 1;
      a[j] := d[j] * 1;
      k := 0;
      if a[i] < a[j] then k := k + 1;
      if a[i] <= a[j] then k := k + 2;
      if a[i] > a[j] then k := k + 4;
      if a[i] >= a[j] then k := k + 8;
      if a[i] = a[j] then k := k + 16;
      if a[i] <> a[j] then k := k + 32;
      m := (m * 7 + k) mod 1000003;
    end;
    q[i] := m;
  end;
  WriteLn(IntToStr(kind) + ' decimal texts beside decimal texts:' + Line(q));
  for i := 0 to 23 do
  begin
    m := 0;
    for j := 20 to 23 do
    begin
      k := 0;
      if a[i] < a[j] then k := k + 1;
      if a[i] <= a[j] then k := k + 2;
      if a[i] > a[j] then k := k + 4;
      if a[i] >= a[j] then k := k + 8;
      if a[i] = a[j] then k := k + 16;
      if a[i] <> a[j] then k := k + 32;
      if a[j] < a[i] then k := k + 64;
      if a[j] >= a[i] then k := k + 128;
      m := (m * 7 + k) mod 1000003;
    end;
    q[i] := m;
  end;
  WriteLn(IntToStr(kind) + ' decimal texts beside written texts:' + Line(q));
  a[20] := ''; a[21] := 'abc';
  for i := 0 to 23 do
  begin
    k := 0;
    if a[i] < a[(i + 1) mod 24] then k := k + 1;
    if a[i] >= a[(i + 5) mod 24] then k := k + 2;
    if a[(i + 7) mod 24] = a[i] then k := k + 4;
    q[i] := k;
  end;
  WriteLn(IntToStr(kind) + ' decimal texts beside others:' + Line(q));
  a := VarArrayCreate([0, 60], kind);
  for i := 0 to 60 do
    a[i] := (i * 7) mod 100 - 50 + 0.5;
  lim := 20.5;
  for j := 1 to 3 do
    for i := 1 to 60 do
    begin
      x := a[i] * 2 - a[i div 2] + j mod 7;
      if a[i] <= a[i - 1] then
        a[i] := x mod 97 - 48.5
      else if a[i] <> lim then
        a[i] := (x - a[i] div 3) mod 91
      else
        a[i] := j;
    end;
  WriteLn(IntToStr(kind) + ' halves compared:' + Line(a));
end;

{ Elements held as decimals and whole numbers compared in a loop with a
  text variable the loop only compares, on either side, by each
  comparison: texts that are a number's own text ('1234.75', '70', '-0.5',
  '0.001'), texts that read as a number but are written otherwise ('.5',
  '0.50', '1E3', ' 5.5', '+5.5', '-0', '1234.750'), and texts that are no
  number ('abc', '', '5,5'); Doubles beside the numbers' texts; then a
  variable the loop changes between two such texts. }
procedure TextVariableCompares(kind: Integer);
var a, d, texts, q: Variant; i, j, k, m, n: Integer; t: string; x: Double;
begin
  d := VarArrayCreate([0, 21], 5);
  d[0] := -0.5; d[1] := 10.5; d[2] := 5.5; d[3] := 50; d[4] := 5; d[5] := 5.25;
  d[6] := 0.5; d[7] := -10.5; d[8] := 123456789012.125; d[9] := 0.001; d[10] := 2147483648.25;
  d[11] := 1234.75; d[12] := 1234.5; d[13] := 70; d[14] := 700; d[15] := 7; d[16] := 0.1;
  d[17] := 0.12; d[18] := -0.5 * 0; d[19] := 999999999999999; d[20] := 0.125; d[21] := 12345.75;
  texts := VarArrayCreate([0, 22], 12);
  texts[0] := '1234.75'; texts[1] := '70'; texts[2] := '-0.5'; texts[3] := '0.001';
  texts[4] := '123456789012.125'; texts[5] := '0.1'; texts[6] := '2147483648.25'; texts[7] := '999999999999999';
  texts[8] := '0.999969482421875'; texts[9] := '5.5';
  texts[10] := '.5'; texts[11] := '0.50'; texts[12] := '1E3'; texts[13] := ' 5.5'; texts[14] := '+5.5';
  texts[15] := '-0'; texts[16] := '1234.750'; texts[17] := '0.12';
  texts[18] := 'abc'; texts[19] := ''; texts[20] := '5,5'; texts[21] := '-10.5';
  texts[22] := '.50';   { (as long as 0.5's text) }
  a := VarArrayCreate([0, 21], kind);
  q := VarArrayCreate([0, 22], 12);
  if kind = 12 then
    n := 17   { (a Double beside a text that is no number raises) }
  else
    n := 21;
  for j := 0 to 22 do
  if (j <= n) or (j = 22) then
  begin
    t := texts[j];
    m := 0;
    for i := 0 to 21 do
    begin
      a[i] := d[i] * 1;
      k := 0;
      if a[i] < t then k := k + 1;
      if a[i] <= t then k := k + 2;
      if a[i] > t then k := k + 4;
      if a[i] >= t then k := k + 8;
      if a[i] = t then k := k + 16;
      if a[i] <> t then k := k + 32;
      if t < a[i] then k := k + 64;
      if t >= a[i] then k := k + 128;
      m := (m * 7 + k) mod 1000003;
    end;
    q[j] := m;
  end;
  WriteLn(IntToStr(kind) + ' beside a text variable:' + Line(q));
  for j := 0 to 21 do
    a[j] := d[j] * 1;
  m := 0;
  for i := 0 to 21 do
  begin
    if i mod 2 = 0 then t := '1234.75' else t := '70';
    if a[i] >= t then m := m * 3 + 1 else m := m * 3;
    m := m mod 1000003;
  end;
  WriteLn(IntToStr(kind) + ' beside a changing text variable: ' + IntToStr(m));
  { The texts as elements, compared with the elements and a Double. }
  x := 1234.75;
  for j := 0 to 22 do
  if (j <= n) or (j = 22) then
  begin
    m := 0;
    for i := 0 to 21 do
    begin
      k := 0;
      if texts[j] < a[i] then k := k + 1;
      if a[i] >= texts[j] then k := k + 2;
      if texts[j] = a[i] then k := k + 4;
      if a[i] <> texts[j] then k := k + 8;
      if (j <= 17) or (j = 22) then
        if texts[j] > x then k := k + 16;
      m := (m * 7 + k) mod 1000003;
    end;
    q[j] := m;
  end;
  WriteLn(IntToStr(kind) + ' beside text elements:' + Line(q));
end;

{ Currencies with halves and whole ones side by side: + - * of the two,
  compared with each other and a Double, and Doubles stored into the
  elements (ties at the fourth decimal, below 0, -0, a sum not exact). }
procedure CurrencyHalves;
var a, d, r: Variant; i, j, x: Integer; lim: Double;
begin
  a := VarArrayCreate([0, 40], 6);
  for i := 0 to 40 do
    a[i] := (i * 7) mod 100 - 50 + 0.5;
  for i := 0 to 40 do
    if i mod 3 = 0 then a[i] := i - 20;
  lim := 20.5;
  r := VarArrayCreate([0, 40], 12);
  for i := 1 to 40 do
    r[i] := (a[i] + a[i - 1]) * 3 - a[i] * a[i - 1];
  for i := 1 to 40 do
  begin
    x := 0;
    if a[i] < a[i - 1] then x := x + 1;
    if a[i - 1] >= a[i] then x := x + 2;
    if a[i] <> lim then x := x + 4;
    if lim > a[i] then x := x + 8;
    if a[i] = a[(i + 3) mod 41] then x := x + 16;
    r[i] := r[i] * 100 + x;
  end;
  WriteLn('currency halves:' + Line(r));
  for j := 1 to 3 do
    for i := 1 to 40 do
    begin
      x := a[i] * 2 - a[i div 2] + j mod 7;
      if a[i] <= a[i - 1] then
        a[i] := x mod 97 - 48.5
      else if a[i] <> lim then
        a[i] := (x - a[i] div 3) mod 91
      else
        a[i] := j;
    end;
  WriteLn('currency halves rewritten:' + Line(a));
  d := VarArrayCreate([0, 9], 5);
  d[0] := 0.00005; d[1] := 0.00015; d[2] := -0.00005; d[3] := -0.00025; d[4] := 0.1 + 0.2;
  d[5] := -0.5 * 0; d[6] := 922337203685477.5; d[7] := -1.23456789; d[8] := 2.00005; d[9] := 7;
  for i := 0 to 9 do
    a[i] := d[i] * 1;
  for i := 0 to 9 do
    a[i + 10] := d[i] - 0;
  for i := 0 to 9 do
    r[i] := a[i] - a[i + 10];
  WriteLn('doubles into currencies:' + Line(a) + ' /' + Line(r));
  try
    for i := 0 to 9 do
      a[i] := d[i] * (i + 1) * 100;
  except
    WriteLn('doubles past currencies: ' + LastExceptionMessage + ' at ' + IntToStr(i));
  end;
end;

{ Currencies (whole ones and ones with decimals, past 2^31 too) compared
  with a text variable the loop only compares, by each operator on both
  sides: as Doubles; a text that is no number raises. }
procedure CurrencyTextCompares;
var c, texts, q: Variant; i, j, k, m: Integer; t: string;
begin
  c := VarArrayCreate([0, 11], 6);
  c[0] := 1234.75; c[1] := 70; c[2] := -0.5; c[3] := 0.1; c[4] := 2147483648.25; c[5] := 0.5;
  c[6] := 1000; c[7] := -70; c[8] := 0; c[9] := 1234.7501; c[10] := 3000000000; c[11] := 0.0001;
  texts := VarArrayCreate([0, 9], 12);
  texts[0] := '1234.75'; texts[1] := '70'; texts[2] := '-0.5'; texts[3] := '0.1'; texts[4] := '2147483648.25';
  texts[5] := '.5'; texts[6] := '1E3'; texts[7] := '0.50'; texts[8] := '3000000000'; texts[9] := 'abc';
  q := VarArrayCreate([0, 9], 12);
  for j := 0 to 9 do
  begin
    t := texts[j];
    m := 0;
    try
      for i := 0 to 11 do
      begin
        k := 0;
        if c[i] < t then k := k + 1;
        if c[i] <= t then k := k + 2;
        if c[i] > t then k := k + 4;
        if c[i] >= t then k := k + 8;
        if c[i] = t then k := k + 16;
        if c[i] <> t then k := k + 32;
        if t < c[i] then k := k + 64;
        if t >= c[i] then k := k + 128;
        m := (m * 7 + k) mod 1000003;
      end;
    except
      m := -1;
    end;
    q[j] := m;
  end;
  WriteLn('currencies beside a text variable:' + Line(q));
end;

{ Doubles and Dates stored into the whole kinds in a loop: ties at each
  kind's ends and around 0, values past a kind's width (cut as the
  conversion cuts them), the last halves below 2^52 and whole numbers
  beyond, and a number past 64 bits (the store raises). Then Currencies
  past 2^43 in scale up to 2^53 and beyond, read by div, mod and and. }
procedure NarrowRounding;
var kinds: array[7];
    d, e, a, c, p, q, r: Variant; k, i, n: Integer;
begin
  kinds[0] := 2; kinds[1] := 16; kinds[2] := 17; kinds[3] := 18; kinds[4] := 19;
  kinds[5] := 3; kinds[6] := 20;
  d := VarArrayCreate([0, 23], 5);
  d[0] := 0.5; d[1] := 1.5; d[2] := 2.5; d[3] := -0.5; d[4] := -1.5; d[5] := -2.5;
  d[6] := 0.25; d[7] := -0.75; d[8] := 127.5; d[9] := -128.5; d[10] := 255.5; d[11] := 32767.5;
  d[12] := -32768.5; d[13] := 65535.5; d[14] := 40000.25; d[15] := 2147483647.5; d[16] := -2147483648.5;
  d[17] := 4294967295.5; d[18] := 6000000000.75; d[19] := 4503599627370495.5; d[20] := -4503599627370493.5;
  d[21] := 4503599627370497; d[22] := -0.5 * 0; d[23] := 1E300;
  e := VarArrayCreate([0, 22], 7);
  for i := 0 to 22 do
    e[i] := d[i] * 1;
  for k := 0 to 6 do
  begin
    a := VarArrayCreate([0, 22], kinds[k]);
    for i := 0 to 22 do
      a[i] := d[i] * 1;
    WriteLn('rounded into ' + IntToStr(kinds[k]) + ':' + Line(a));
    for i := 0 to 22 do
      a[i] := e[i];
    WriteLn(' dates:' + Line(a));
    n := 0;
    try
      for i := 20 to 23 do
      begin
        a[i - 20] := d[i] - 0.5;
        n := n + 1;
      end;
    except
      WriteLn(' past the range after ' + IntToStr(n) + ': ' + LastExceptionMessage);
    end;
  end;
  c := VarArrayCreate([0, 14], 6);
  c[0] := 879609302220.5; c[1] := 879609302221.5; c[2] := -879609302220.5; c[3] := 879609302222.4999;
  c[4] := 879609302222.5001; c[5] := 900719925474.0991; c[6] := -900719925474.0991; c[7] := 900719925474.0992;
  c[8] := 900719925474.5; c[9] := 600000000000.5; c[10] := -600000000001.5; c[11] := 922337203685477;
  c[12] := 3000000000.25; c[13] := 123456789012.75;
  c[14] := 0.0001;
  c[14] := c[14] + c[8];   { (past 2^53 in scale, no Double holds it) }
  p := VarArrayCreate([0, 14], 12);
  q := VarArrayCreate([0, 14], 12);
  r := VarArrayCreate([0, 14], 12);
  for i := 0 to 14 do
  begin
    p[i] := c[i] mod 1000;
    q[i] := c[i] div 3;
    r[i] := c[i] and 65535;
  end;
  WriteLn('large currencies:' + Line(p) + ' /' + Line(q) + ' /' + Line(r));
  { an Integer beside a Currency, on either side }
  for i := 0 to 14 do
  begin
    p[i] := i * 7 - c[i];
    q[i] := c[i] - i;
    r[i] := (0 - i) + c[i];
  end;
  WriteLn('integers beside currencies:' + Line(p) + ' /' + Line(q) + ' /' + Line(r));
end;

begin
  Stores(8);
  Stores(256);
  Stores(258);
  Currencies;
  LongWords;
  Singles;
  SharedSingles;
  LongWordEdges;
  NarrowReads;
  CurrencyCompares;
  CurrencyBesideBoolean;
  TextCompares(8);
  TextCompares(256);
  TextCompares(258);
  TextDivisions(8);
  TextDivisions(256);
  TextDivisions(258);
  CurrencyArrays;
  DecimalTextCompares(8);
  DecimalTextCompares(256);
  DecimalTextCompares(258);
  CurrencyHalves;
  TextVariableCompares(8);
  TextVariableCompares(256);
  TextVariableCompares(258);
  TextVariableCompares(12);
  CurrencyTextCompares;
  NarrowRounding;
end.
