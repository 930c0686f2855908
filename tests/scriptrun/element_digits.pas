{ Big numbers kept as digits in arrays of every number and text kind (the
  product of each digit and a factor plus a carry, split with div and mod),
  in base 10 and 100, with for and while loops; then the elements' own
  edge cases in such loops: Currencies with units and halves (div and mod
  round halves to even), near the end of the range the loops keep whole
  and near the end of the Currency range (overflow, products whose
  Doubles are not exact), Doubles with halves
  and beside Int64s beyond 2^53, texts that read as no number, and Null and
  Empty elements. Each result with its kind (a Currency rounds a product
  by 0.00001 to its scale), each error with where it was raised. }

function Kind(v: Variant): string;
begin
  if VarIsStr(v) then Result := 'S'
  else if VarIsNull(v) then Result := 'null'
  else if VarIsOrdinal(v) then Result := 'I'
  else if VarIsFloat(v) then Result := 'F' + VarToStr(v * 0.00001)
  else Result := '?';
end;

function Show(v: Variant): string;
begin
  Result := VarToStr(v) + ':' + Kind(v);
end;

{ The digits of n! in base b, for loops. }
function Factorial(kind, n, b: Integer): string;
var a: Variant; i, k, len, carry, d, sum: Integer;
begin
  a := VarArrayCreate([0, 200], kind);
  for i := 0 to 200 do
    a[i] := 0;
  a[0] := 1;
  len := 1;
  for k := 2 to n do
  begin
    carry := 0;
    for i := 0 to len - 1 do
    begin
      d := a[i] * k + carry;
      a[i] := d mod b;
      carry := d div b;
    end;
    while carry > 0 do
    begin
      a[len] := carry mod b;
      carry := carry div b;
      len := len + 1;
    end;
  end;
  sum := 0;
  for i := 0 to len - 1 do
    sum := (sum + a[i] * (i mod 7 + 1)) mod 1000000;
  Result := IntToStr(len) + ' ' + IntToStr(sum) + ' ' + Show(d) + ' ' + Show(a[len - 1]);
end;

{ The same with while loops, the digits from 1, the carry kept in an
  element's kind (c := a[i] + ...). }
function FactorialWhile(kind, n, b: Integer): string;
var a: Variant; i, k, len: Integer; c, d: Variant;
begin
  a := VarArrayCreate([1, 120], kind);
  i := 1;
  while i <= 120 do
  begin
    a[i] := 0;
    i := i + 1;
  end;
  a[1] := 1;
  len := 1;
  k := 2;
  while k <= n do
  begin
    c := a[120] * 0;
    i := 1;
    while i <= len do
    begin
      d := c + k * a[i];
      a[i] := d - (d div b) * b;
      c := d div b;
      i := i + 1;
    end;
    while c > 0 do
    begin
      len := len + 1;
      a[len] := c mod b;
      c := c div b;
    end;
    k := k + 1;
  end;
  Result := IntToStr(len) + ' ' + Show(a[len]) + ' ' + Show(a[1]) + ' ' + Show(c) + ' ' + Show(d);
end;

procedure Digits;
var kinds: array[6]; j: Integer;
begin
  kinds[0] := 12; kinds[1] := 5; kinds[2] := 6; kinds[3] := 8; kinds[4] := 256; kinds[5] := 3;
  for j := 0 to 5 do
  begin
    WriteLn('digits ' + IntToStr(kinds[j]) + ' base 10: ' + Factorial(kinds[j], 60, 10));
    WriteLn('digits ' + IntToStr(kinds[j]) + ' base 100: ' + Factorial(kinds[j], 60, 100));
    WriteLn('digits ' + IntToStr(kinds[j]) + ' while: ' + FactorialWhile(kinds[j], 50, 100));
  end;
end;

{ Each operation over the elements of an array in one loop, stopped by the
  first error. }
procedure Ops(name: string; a: Variant; k: Variant);
var i, lo, hi: Integer; q, r, p, s, m, c, less: Variant; line: string;
begin
  lo := VarArrayLowBound(a, 1);
  hi := VarArrayHighBound(a, 1);
  line := name + ' div/mod:';
  try
    for i := lo to hi do
    begin
      q := a[i] div 2;
      r := a[i] mod 3;
      line := line + ' ' + Show(q) + '/' + Show(r);
    end;
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(i);
  end;
  WriteLn(line);
  line := name + ' * + -:';
  try
    for i := lo to hi do
    begin
      p := a[i] * k;
      s := a[i] + k;
      m := k - a[i];
      line := line + ' ' + Show(p) + ' ' + Show(s) + ' ' + Show(m);
    end;
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(i);
  end;
  WriteLn(line);
  line := name + ' kept:';
  try
    c := 0;
    less := 0;
    for i := lo to hi do
    begin
      c := c + a[i] * k - a[lo] * 2;
      if a[i] < k then less := less + 1;
      if a[i] = a[hi] then less := less + 100;
    end;
    line := line + ' ' + Show(c) + ' ' + Show(less);
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(i) + ' ' + Show(c);
  end;
  WriteLn(line);
  line := name + ' / and store:';
  try
    for i := lo to hi do
    begin
      q := a[i] / 4;
      a[i] := a[i] * 3 + 1;
      line := line + ' ' + Show(q) + ' ' + Show(a[i]);
    end;
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(i);
  end;
  WriteLn(line);
end;

{ An array of the given kind of the numbers of a text ('2.5;3;...'), each
  stored as a Double. }
function Fill(kind: Integer; values: string): Variant;
var i, n, at: Integer; item: string;
begin
  n := 1;
  for i := 1 to Length(values) do
    if values[i] = ';' then n := n + 1;
  Result := VarArrayCreate([0, n - 1], kind);
  for i := 0 to n - 1 do
  begin
    at := Pos(';', values);
    if at = 0 then at := Length(values) + 1;
    item := Copy(values, 1, at - 1);
    values := Copy(values, at + 1, Length(values));
    Result[i] := StrToFloat(item);
  end;
end;

procedure Edges;
var big, e, one: Variant;
begin
  big := 9007199254740993;   // 2^53 + 1, an Int64
  // Currencies: halves, units, the bounds of the whole path, the range's end.
  Ops('cur', Fill(6, '2.5;3.5;-2.5;-3.5;0.5;1.0001;7;-8;549755813888;-549755813888;549755813889;12345.6789'), 3);
  Ops('cur big k', Fill(6, '4;-6;0;2.5'), 137438953472);
  Ops('cur far', Fill(6, '549755813887;-549755813887;7'), 1001);
  Ops('cur over', Fill(6, '3;549755813888;5'), 2000000);
  Ops('cur units far', Fill(6, '4756691734.7243;-1594070737.2173;1.0001'), 69);
  Ops('cur range', Fill(6, '10;922337203685477;5'), 2);
  Ops('cur range -', Fill(6, '10;-922337203685477;5'), -2);
  one := Fill(6, '3');
  Ops('cur by cur', Fill(6, '4;6;1.5'), one[0]);
  Ops('cur by real', Fill(6, '4;6'), 0.25);
  // Doubles: halves, beside an Int64 beyond 2^53, beyond 64 bits.
  Ops('real', Fill(5, '2.5;3.5;-2.5;-0.5;0;6;1E15;-7'), -3);
  Ops('real big k', Fill(5, '1;-2;0'), big);
  Ops('real huge', Fill(5, '4;1E300'), 2);
  // Texts: digits stored by arithmetic, given as they stand, no number.
  e := Fill(8, '0;0;0');
  e[0] := 5 * 3;
  e[1] := '007';
  e[2] := 40 - 2;
  Ops('text', e, 4);
  e := Fill(256, '12;3;0;9');
  e[2] := 'q7';
  Ops('text bad', e, 2);
  Ops('text decimal', Fill(8, '2.5;12;3.5'), 2);
  // Variants: Null and Empty elements, a Currency and a Double among them.
  e := VarArrayCreate([0, 3], 12);
  e[0] := 4;
  one := Fill(6, '6');
  e[1] := one[0];
  e[3] := 2.5;
  Ops('empty', e, 3);
  e[2] := Null;
  Ops('null', e, 3);
  // One operation meeting another kind at each turn: Doubles, whole
  // numbers, Currencies with and without units, texts, an Int64 beyond
  // 2^53, beside a whole, a real and a Currency factor.
  e := VarArrayCreate([0, 11], 12);
  e[0] := 2.5;
  e[1] := 7;
  e[2] := one[0];
  e[3] := '12';
  e[4] := 1.5;
  one := Fill(6, '2.5;-4');
  e[5] := one[1];
  e[6] := one[0];
  e[7] := -3;
  e[8] := 0.25;
  e[9] := '40';
  e[10] := big;
  e[11] := 1E300;
  Ops('mixed', e, 3);
  Ops('mixed real k', e, 1.5);
  Ops('mixed cur k', e, one[1]);
  Ops('mixed text k', e, '6');
end;

{ + - * meeting another pair of kinds at each turn, on either side, in
  loops the registers run: each result kept in an array, shown after. }
procedure Pairs;
var a, b, r, cur: Variant; i, j: Integer; acc, half, line: Variant;
begin
  cur := Fill(6, '6;2.5;-4;2');
  a := VarArrayCreate([0, 11], 12);
  b := VarArrayCreate([0, 11], 12);
  a[0] := 2.5; a[1] := 7; a[2] := cur[0]; a[3] := cur[1]; a[4] := '12'; a[5] := 1.5;
  a[6] := -3; a[7] := 0.25; a[8] := '40'; a[9] := cur[2]; a[10] := 3; a[11] := 2.0;
  b[0] := 3; b[1] := 1.5; b[2] := 2; b[3] := cur[0]; b[4] := 0.5; b[5] := '7';
  b[6] := -2.5; b[7] := 4; b[8] := cur[3]; b[9] := 2; b[10] := 1.25; b[11] := -1;
  r := VarArrayCreate([0, 59], 12);
  acc := 0;
  half := 0.5;
  for i := 0 to 11 do
  begin
    j := 11 - i;
    r[i] := a[i] * b[i];
    r[12 + i] := a[i] + b[j];
    r[24 + i] := b[i] - a[j];
    r[36 + i] := a[j] * b[j] - a[i];
    acc := acc * half + a[i] * b[i];
    r[48 + i] := acc;
  end;
  line := 'pairs:';
  for i := 0 to 59 do
    line := line + ' ' + Show(r[i]);
  WriteLn(line);
end;

{ + in a register loop on texts beside numbers (added as numbers) and on
  two texts (joined), turn after turn. }
procedure Joined;
var a, r: Variant; i: Integer; line: string;
begin
  a := VarArrayCreate([0, 7], 12);
  a[0] := 1.5; a[1] := '12'; a[2] := '34'; a[3] := 2.5; a[4] := '5'; a[5] := '6'; a[6] := 7; a[7] := '8';
  r := VarArrayCreate([0, 6], 12);
  for i := 0 to 6 do
    r[i] := a[i] + a[i + 1];
  line := 'joined:';
  for i := 0 to 6 do
    line := line + ' ' + VarToStr(r[i]);
  WriteLn(line);
end;

{ A loop of one x := x - i, run on a Double (its operation then keeps
  the Double's form) and then on an Int64. }
function Less(x: Variant; n: Integer): Variant;
var i: Integer;
begin
  for i := 1 to n do
    x := x - i;
  Result := x;
end;

begin
  Digits;
  Edges;
  Pairs;
  Joined;
  WriteLn('less: ' + Show(Less(0.5, 10)) + ' ' + Show(Less(10000000000, 10)) + ' ' + Show(Less(0.5, 10)));
end.
