{ Loops over array elements that the machine may run in registers or as
  fused records: each gives what the statements give one at a time. }
var kinds: array[3];
    a, b, t, c, x, s: Variant;
    k, i: Integer;

procedure SharedInRoutine(kind: Integer);
var a, b, i;
begin
  if kind = 0 then
    a := VarArrayCreate([0, 99], 12)
  else
    a := VarArrayCreate([0, 99], kind);
  for i := 0 to 99 do a[i] := i;
  b := a;
  for i := 0 to 99 do
    if i >= 50 then b[i] := -1;
  WriteLn('routine ' + IntToStr(kind) + ': a[60] = ' + VarToStr(a[60]) + ', b[60] = ' + VarToStr(b[60]));
  for i := 0 to 99 do
  begin
    if i = 20 then b := a;
    if i >= 30 then b[i] := i * 2;
  end;
  WriteLn('routine ' + IntToStr(kind) + ': a[40] = ' + VarToStr(a[40]) + ', b[40] = ' + VarToStr(b[40]));
end;

procedure TextsAdded(kind: Integer);
var t, s, i, n, d;
begin
  if kind = 0 then
    t := VarArrayCreate([0, 1], 12)
  else
    t := VarArrayCreate([0, 1], kind);
  t[0] := '5';
  t[1] := '6';
  n := 0; s := 0; d := 0;
  for i := 0 to 9 do
  begin
    n := n + i;
    if t[0] + t[1] > 20 then s := s + 1;
    if t[1] - t[0] = 1 then d := d + 1;
  end;
  WriteLn('texts ' + IntToStr(kind) + ': ' + VarToStr(t[0] + t[1]) + ' joined on ' + VarToStr(s) + ' turns, '
          + VarToStr(d) + ' differences of 1');
end;

procedure Declared;
var a: array[99]; b, i;
begin
  for i := 0 to 99 do a[i] := i;
  b := a;
  for i := 0 to 99 do
    if i >= 50 then b[i] := -1;
  WriteLn('declared: a[60] = ' + VarToStr(a[60]) + ', b[60] = ' + VarToStr(b[60]));
end;

begin
  // An array shared by assignment, written from a later turn on: the
  // other variable keeps its elements.
  kinds[0] := 12; kinds[1] := 3; kinds[2] := 5; kinds[3] := 20;
  for k := 0 to 3 do
  begin
    a := VarArrayCreate([0, 99], kinds[k]);
    for i := 0 to 99 do a[i] := i;
    b := a;
    for i := 0 to 99 do
      if i >= 50 then b[i] := -1;
    WriteLn('top ' + IntToStr(kinds[k]) + ': a[60] = ' + VarToStr(a[60]) + ', b[60] = ' + VarToStr(b[60]));
    SharedInRoutine(kinds[k]);
  end;
  Declared;

  // Two texts of digits added are joined; taken away, they are numbers.
  TextsAdded(8);
  TextsAdded(256);
  TextsAdded(0);
  t := VarArrayCreate([0, 1], 258);
  t[0] := '5';
  t[1] := '6';
  k := 0; s := 0; c := 0;
  for i := 0 to 9 do
  begin
    k := k + i;
    if t[0] + t[1] > 20 then s := s + 1;
    if t[1] - t[0] = 1 then c := c + 1;
  end;
  WriteLn('texts at top level: ' + VarToStr(t[0] + t[1]) + ' joined on ' + VarToStr(s) + ' turns, '
          + VarToStr(c) + ' differences of 1');

  // A text element whose number was read, given a decimal: its new text
  // is read.
  t := VarArrayCreate([0, 1], 8);
  t[0] := IntToStr(41000);
  x := t[0] * 1;
  t[0] := 1.1 * 3;
  WriteLn('rewritten: ' + VarToStr(t[0] * 1) + ' ' + VarToStr(x));
  for i := 0 to 3 do
  begin
    t[0] := 41000 + i;
    x := t[0] * 1;
    t[0] := 1.1 * i;
    s := t[0] * 1;
  end;
  WriteLn('rewritten in a loop: ' + VarToStr(s) + ' ' + VarToStr(x));

  // A whole number past the range of Currency stored into a Currency
  // element is the overflow error.
  c := VarArrayCreate([0, 3], 6);
  try
    for i := 0 to 3 do
      c[i] := 922337203685476 + i;
  except
    WriteLn('currency: ' + LastExceptionMessage);
  end;
  WriteLn('currency: ' + VarToStr(c[0]) + ' ' + VarToStr(c[1]) + ' ' + VarToStr(c[2]) + ' ' + VarToStr(c[3]));

  // A Single past the range of Currency taken from a Currency element:
  // the overflow error names the Single.
  c := VarArrayCreate([0, 3], 6);
  t := VarArrayCreate([0, 3], 4);
  t[2] := -9223372036854775807 - 1;
  try
    for i := 0 to 3 do
      c[i] := c[i] - t[i];
  except
    WriteLn('currency and single: ' + LastExceptionMessage);
  end;

  // The largest whole numbers compared with Currency elements in a loop:
  // the comparisons of the numbers.
  c := VarArrayCreate([0, 3], 6);
  c[1] := 922337203685477;
  for i := 0 to 3 do
  begin
    x := 9223372036854775807 > c[i];
    s := c[i] < 9223372036854775807;
  end;
  WriteLn('largest beside currency: ' + VarToStr(x) + ' ' + VarToStr(s) + ' ' + VarToStr(9223372036854775807 > c[1]));

  // Decimal texts of 15 and 16 digits read exactly.
  t := VarArrayCreate([0, 3], 8);
  t[0] := '9999999999999.999';
  t[1] := '123456789012.345';
  t[2] := '99999999999999.99';
  t[3] := '0.1';
  for i := 0 to 3 do
    x := t[0] * 1;
  WriteLn('decimals: ' + VarToStr(x = 9999999999999.999) + ' ' + VarToStr(t[1] * 1 = 123456789012.345)
          + ' ' + VarToStr(t[2] + 0 = 99999999999999.99) + ' ' + VarToStr(t[3] * 3));

  // Two texts compared, the truth stored over a text (here the one the
  // element shares): the comparison of the texts.
  x := '12345678901234567';
  s := 'e' + x;
  b := VarArrayCreate([0, 1], 12);
  b[0] := x;
  x := ('12' <> b[0]);
  s := 'e' + b[0];
  c := b[0];
  c := ('12345678901234567' = b[0]);
  WriteLn('texts compared: ' + VarToStr(x) + ' ' + VarToStr(c));
end.
