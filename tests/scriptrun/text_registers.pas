{ A variable given the text elements of an array (whole numbers stored by
  arithmetic into an OleStr, String or Variant array, so they are texts of
  digits) and kept across a loop: compared with the elements as texts (so
  '9' > '10' and '-5' > '-10'), used in arithmetic as its number, written
  back as the same text of the same kind; and the shapes that leave the
  quick loop (two texts joined by +, div, a text given as it stands, a text
  that reads as no number, a store into an element). Texts whose strings
  were written by a comparison, and texts given as they stand that read as
  a number but are not its digits alone ('007', '+5', '-0'), compare as
  their own texts. }

function Kind(v: Variant): string;
begin
  if VarIsStr(v) then Result := 'text'
  else if VarIsFloat(v) then Result := 'real'
  else Result := 'other';
end;

{ (A Variant array, kind 12, is given the texts of an OleStr array.) }
function Values(kind, low: Integer): Variant;
var t, w: Variant; i: Integer;
begin
  t := VarArrayCreate([low, low + 11], kind);
  w := VarArrayCreate([0, 0], 8);
  for i := 0 to 11 do
  begin
    w[0] := ((i * 7) mod 12 - 5) * (1 + (i mod 3) * 45);
    if kind = 12 then t[low + i] := w[0]
    else t[low + i] := ((i * 7) mod 12 - 5) * (1 + (i mod 3) * 45);
  end;
  Result := t;
end;

procedure Largest(kind: Integer);
var t: Variant; j, s: Integer; best, least: Variant; line: string;
begin
  t := Values(kind, 0);
  best := t[0];
  least := t[0];
  s := 0;
  for j := 0 to 11 do
  begin
    if t[j] > best then best := t[j];
    if least >= t[j] then least := t[j];
    s := s + best - t[j];
  end;
  line := IntToStr(kind) + ' largest: ' + VarToStr(best) + ' ' + Kind(best) + ' least: '
          + VarToStr(least) + ' ' + Kind(least) + ' s: ' + VarToStr(s) + ' ' + Kind(s);
  WriteLn(line);
end;

procedure Smallest(kind: Integer);
var t: Variant; j, n: Integer; best, total: Variant;
begin
  t := Values(kind, 1);
  best := t[5];
  total := 0;
  j := 1;
  while j <= 12 do
  begin
    if t[j] < best then best := t[j];
    total := total + best * 2 - t[j];
    j := j + 1;
  end;
  n := 0;
  for j := 1 to 12 do
    if best = t[j] then n := n + 1;
  WriteLn(IntToStr(kind) + ' smallest: ' + VarToStr(best) + ' total: ' + VarToStr(total) + ' ' + Kind(best) + ' equal: ' + IntToStr(n));
end;

procedure Compared(kind: Integer);
var t: Variant; i, j, lt, le, eq, ne, ge, gt, num: Integer; a, b: Variant;
begin
  t := Values(kind, 0);
  lt := 0; le := 0; eq := 0; ne := 0; ge := 0; gt := 0; num := 0;
  for i := 0 to 11 do
  begin
    a := t[i];
    for j := 0 to 11 do
    begin
      b := t[j];
      if a < b then lt := lt + 1;
      if a <= b then le := le + 1;
      if a = b then eq := eq + 1;
      if a <> b then ne := ne + 1;
      if a >= t[j] then ge := ge + 1;
      if t[j] > a then gt := gt + 1;
      if a > 9 then num := num + 1;
      if 100 > b then num := num + 1;
    end;
  end;
  WriteLn(IntToStr(kind) + ' compared: ' + IntToStr(lt) + ' ' + IntToStr(le) + ' ' + IntToStr(eq) + ' '
          + IntToStr(ne) + ' ' + IntToStr(ge) + ' ' + IntToStr(gt) + ' ' + IntToStr(num));
end;

procedure Leaving(kind: Integer);
var t, u: Variant; j: Integer; best, x: Variant; line: string;
begin
  t := Values(kind, 0);
  u := VarArrayCreate([0, 11], kind);
  line := IntToStr(kind) + ' leaving:';
  best := t[0];
  for j := 0 to 11 do
  begin
    if t[j] > best then best := t[j];
    x := best + t[j];
  end;
  line := line + ' joined ' + VarToStr(x);
  x := 0;
  try
    for j := 0 to 11 do
      x := x + (t[j] + t[11 - j]) - t[j] * 2;
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(j);
  end;
  line := line + ' ' + VarToStr(x);
  for j := 0 to 11 do
  begin
    best := t[j];
    x := best div 7 + best mod 5;
  end;
  line := line + ' div ' + VarToStr(x);
  for j := 0 to 11 do
  begin
    best := t[j];
    u[11 - j] := best;
  end;
  line := line + ' stored ' + VarToStr(u[0]) + ' ' + VarToStr(u[11]);
  for j := 0 to 11 do
  begin
    best := t[j];
    x := best / 4 - best * 0.5;
  end;
  line := line + ' real ' + VarToStr(x);
  t[3] := '0060';
  t[4] := '9';
  best := t[0];
  for j := 0 to 11 do
    if t[j] > best then best := t[j];
  line := line + ' given ' + VarToStr(best);
  t[6] := 'abc';
  best := t[0];
  try
    for j := 0 to 11 do
    begin
      if t[j] > best then best := t[j];
      x := best + 1;
    end;
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(j) + ' ' + VarToStr(best);
  end;
  WriteLn(line);
end;

procedure Errors(kind: Integer);
var t: Variant; j, k: Integer; best: Variant; line: string;
begin
  t := Values(kind, 0);
  best := t[0];
  line := IntToStr(kind) + ' errors:';
  k := 3;
  try
    for j := 0 to 11 do
    begin
      if t[j] > best then best := t[j];
      k := k - 1;
      best := best + 100 div k;
    end;
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(j) + ' ' + VarToStr(best) + ' '
            + Kind(best);
  end;
  try
    for j := 0 to 11 do
      best := t[j + 6];
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(j) + ' ' + VarToStr(best);
  end;
  WriteLn(line);
end;

procedure Written(kind: Integer);
var t: Variant; i, j, n: Integer; best, least, x: Variant; line: string;
begin
  t := Values(kind, 0);
  t[2] := '007';
  t[5] := '+5';
  t[8] := '-0';
  t[10] := '12';
  x := 0;
  for i := 0 to 11 do
    x := x + t[i] * 1;   { (the numbers of the texts read, and noted) }
  line := IntToStr(kind) + ' written: ' + VarToStr(x);
  for i := 0 to 11 do
  begin
    { (the first turn compares on the plain records, which write the
      texts' strings) }
    best := t[i];
    least := t[11 - i];
    n := 0;
    for j := 0 to 11 do
    begin
      if t[j] > best then best := t[j];
      if least > t[j] then least := t[j];
      if (best = t[j]) or (t[j] <= least) then n := n + 1;
    end;
    line := line + ' ' + VarToStr(best) + '/' + VarToStr(least) + '/' + IntToStr(n);
  end;
  WriteLn(line);
end;

{ Texts of more digits and of other lengths: a text that starts another
  ('12', '120', '1200', and their negatives) comes first, and the digits of
  two negatives compare as texts ('-5' > '-10'); up to 15 digits. }
procedure Wide(kind: Integer);
var t, w: Variant; g: string; i, j, lt, gt, eq: Integer; a, best, least: Variant; line: string;
begin
  g := '12 120 1200 -12 -120 -1200 119 121 11 13 0 -1 1 9 10 99 100 -99 -100 999999999999999 '
       + '100000000000000 -999999999999999 2147483648 -2147483649 7 70 -7 -70 ';
  t := VarArrayCreate([0, 27], kind);
  w := VarArrayCreate([0, 0], 8);
  for i := 0 to 27 do
  begin
    j := Pos(' ', g);
    w[0] := Trunc(StrToFloat(Copy(g, 1, j - 1))) + 0;
    if kind = 12 then t[i] := w[0] else t[i] := Trunc(StrToFloat(Copy(g, 1, j - 1))) + 0;
    Delete(g, 1, j);
  end;
  line := IntToStr(kind) + ' wide:';
  for i := 0 to 27 do
  begin
    a := t[i];
    lt := 0; gt := 0; eq := 0;
    for j := 0 to 27 do
    begin
      if a < t[j] then lt := lt + 1;
      if t[j] < a then gt := gt + 1;
      if a = t[j] then eq := eq + 1;
    end;
    line := line + ' ' + IntToStr(lt) + '/' + IntToStr(gt) + '/' + IntToStr(eq);
  end;
  best := t[0];
  least := t[0];
  for j := 0 to 27 do
  begin
    if t[j] > best then best := t[j];
    if t[j] < least then least := t[j];
  end;
  WriteLn(line + ' largest ' + VarToStr(best) + ' least ' + VarToStr(least) + ' ' + Kind(best) + ' '
          + VarToStr(best - least));
end;

var kinds: array[0..2] of Integer; i: Integer;
begin
  kinds[0] := 8; kinds[1] := 256; kinds[2] := 12;
  for i := 0 to 2 do
  begin
    Largest(kinds[i]);
    Smallest(kinds[i]);
    Compared(kinds[i]);
    Leaving(kinds[i]);
    Errors(kinds[i]);
    Written(kinds[i]);
    Wide(kinds[i]);
  end;
end.
