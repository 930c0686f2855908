{ Loops of integer work inside a routine over arrays of every element kind:
  element reads into variables, sums, products, comparisons, stores into
  arrays of the same and of other kinds, and operators the elements do not
  take (div, mod, and, not). Each result and its kind as the plain
  statements give it. }
var kinds: array[12];

procedure Show(v: Variant);
var kind: string;
begin
  kind := '';
  if VarIsFloat(v) then kind := kind + 'F';
  if VarIsOrdinal(v) then kind := kind + 'O';
  if VarIsNumeric(v) then kind := kind + 'N';
  if VarIsStr(v) then kind := kind + 'S';
  try
    WriteLn(kind + ' ' + VarToStr(v));
  except
    WriteLn(kind + ' (no text)');
  end;
end;

procedure Run(kind: Integer);
var a, b, c, v: Variant; i, j, n, less, same, big, x, s, p, d, q: Variant; w, bb: Int64;
begin
  n := 12;
  a := VarArrayCreate([0, n - 1], kind);
  b := VarArrayCreate([0, n - 1], kind);
  c := VarArrayCreate([0, n - 1], 12);
  v := VarArrayCreate([0, n - 1], 12);
  for i := 0 to n - 1 do
  begin
    a[i] := (i * 7) mod 5;
    b[i] := i mod 2;
  end;
  // Reads into variables, sums and products, comparisons.
  s := 0;
  p := 1;
  less := 0;
  same := 0;
  big := 0;
  q := 0;
  for i := 0 to n - 1 do
    x := a[i];
  for i := 0 to n - 1 do
  begin
    s := s + a[i] * b[i];
    p := p + a[i] - b[i];
    q := q + (a[i] + b[i]) * 2;
    if a[i] > 2 then big := big + 1;
  end;
  for i := 0 to n - 1 do
  begin
    if a[i] < b[i] then less := less + 1;
    if a[i] = a[n - 1 - i] then same := same + 1;
  end;
  Show(x); Show(s); Show(p); Show(q); Show(less); Show(same); Show(big);
  // The largest element (held as itself), and the elements less it.
  x := a[0];
  for i := 1 to n - 1 do
    if a[i] > x then x := a[i];
  d := 0;
  for i := 0 to n - 1 do
    d := d + a[i] - x;
  Show(x); Show(d);
  // Read-modify-write of the array's own elements, and stores into a
  // Variant array (the element itself, and a result).
  for j := 1 to 3 do
    for i := 0 to n - 1 do
    begin
      b[i] := b[i] + a[i] * a[(i + j) mod n];
      v[i] := a[i] * b[i] + 1;
    end;
  for i := 0 to n - 1 do
    c[i] := a[i];
  Show(b[0]); Show(b[5]); Show(b[n - 1]); Show(c[3]); Show(v[3]); Show(v[n - 1]);
  // Elements into the arrays of another kind: the Variant array's values
  // stored back.
  for i := 0 to n - 1 do
    a[i] := v[i] - c[i];
  Show(a[2]); Show(a[n - 1]);
  // Operators the elements do not take in the loop's registers.
  d := 0;
  try
    for i := 0 to n - 1 do
      d := d + a[i] div 2 + (b[i] mod 3);
    Show(d);
  except
    WriteLn('div raised');
  end;
  try
    for i := 0 to n - 1 do
      if not (a[i] > 2) then d := d + 1;
    Show(d);
  except
    WriteLn('not raised');
  end;
  // Int64 sums stored into each kind (narrow kinds wrap).
  try
    bb := 3000000000;
    w := 0;
    for i := 0 to n - 1 do
    begin
      w := w + bb * (i - 2) + 70000;
      a[i] := w;
    end;
    Show(a[0]); Show(a[3]);
  except
    WriteLn('Int64 raised');
  end;
  // Large sums: Smallint and Byte elements wrap, Int64 overflow.
  try
    for i := 0 to n - 1 do
      a[i] := a[i] * 3000 + a[(i + 1) mod n] * 40;
    Show(a[1]); Show(a[4]);
  except
    WriteLn('large raised');
  end;
  // Products of two elements (Integer results) into the element kind.
  try
    for i := 0 to n - 1 do
      a[i] := a[i] * a[(i + 1) mod n] + b[i];
    Show(a[1]); Show(a[4]);
  except
    WriteLn('products raised');
  end;
end;

{ Elements as the conditions of if, not and while: true where not 0 (a
  -0 is 0), as the plain statements take them. }
procedure Truth(kind: Integer);
var a: Variant; i, n, m, w: Integer;
begin
  a := VarArrayCreate([0, 7], kind);
  for i := 0 to 7 do
    a[i] := (i * 5) mod 3;
  if (kind = 4) or (kind = 5) or (kind = 7) then
  begin
    a[1] := -0.0;
    a[2] := 0.25;
  end;
  if kind = 6 then
    a[2] := 0.5;
  n := 0;
  m := 0;
  for i := 0 to 7 do
  begin
    if a[i] then n := n + 1;
    if not a[i] then m := m + 1;
  end;
  w := 1;
  while a[w] do
    w := w + 1;
  WriteLn('truth ' + IntToStr(n) + ' ' + IntToStr(m) + ' ' + IntToStr(w));
end;

var k: Integer;
begin
  kinds[0] := 2; kinds[1] := 3; kinds[2] := 4; kinds[3] := 5; kinds[4] := 6; kinds[5] := 7;
  kinds[6] := 11; kinds[7] := 17; kinds[8] := 20; kinds[9] := 8; kinds[10] := 256; kinds[11] := 18;
  kinds[12] := 19;
  for k := 0 to 12 do
  begin
    WriteLn('kind ' + IntToStr(kinds[k]));
    try
      Run(kinds[k]);
      Truth(kinds[k]);
    except
      WriteLn('run raised');
    end;
  end;
end.
