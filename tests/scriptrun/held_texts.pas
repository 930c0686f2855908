{ Texts moved between variables and elements as they stand: swaps of
  elements of declared arrays, of OleStr, String and Variant arrays, of
  texts of digits and of decimals stored by arithmetic, of empty texts and
  of numbers beside texts; a sort that swaps a parallel array of names; a
  reversal in a for loop; swaps in a routine given the array as a var
  parameter. And the
  shapes that leave: a held text added, compared, stored into an array of
  Integers (a number, then a text that reads as none), into an element
  holding an array, into an array another variable shares, an index out of
  bounds in the middle of a swap, and a store whose conversion raises. }

var keys, names: array[12];

function Show(a: Variant; lo, hi: Integer): string;
var i: Integer;
begin
  Result := '';
  for i := lo to hi do
  begin
    if VarIsStr(a[i]) then Result := Result + '''' + VarToStr(a[i]) + ''''
    else Result := Result + VarToStr(a[i]);
    if i < hi then Result := Result + ' ';
  end;
end;

procedure Sort(lo, hi: Integer);
var i, j, pivot, t: Integer; tn: string;
begin
  i := lo;
  j := hi;
  pivot := keys[(lo + hi) div 2];
  repeat
    while keys[i] < pivot do i := i + 1;
    while keys[j] > pivot do j := j - 1;
    if i <= j then
    begin
      t := keys[i]; keys[i] := keys[j]; keys[j] := t;
      tn := names[i]; names[i] := names[j]; names[j] := tn;
      i := i + 1;
      j := j - 1;
    end;
  until i > j;
  if lo < j then Sort(lo, j);
  if i < hi then Sort(i, hi);
end;

procedure SortDeclared;
var i, seed: Integer; line: string;
begin
  seed := 7;
  for i := 0 to 11 do
  begin
    seed := (seed * 1103 + 12345) mod 9973;
    keys[i] := seed mod 50;
    if i mod 3 = 0 then names[i] := 'n' + IntToStr(seed mod 100)
    else if i mod 3 = 1 then names[i] := seed mod 1000
    else names[i] := '';
  end;
  Sort(0, 11);
  line := '';
  for i := 0 to 11 do
    line := line + IntToStr(keys[i]) + ':' + VarToStr(names[i]) + ' ';
  WriteLn('declared: ' + line);
end;

{ Swaps of every pair (i, 11 - i) in one region, then a rotation by one
  through a variable, in an array of the given kind. }
procedure SwapKind(kind: Integer);
var a: Variant; i, j: Integer; t, u: Variant;
begin
  a := VarArrayCreate([0, 11], kind);
  for i := 0 to 11 do
    if i mod 4 = 0 then a[i] := 'w' + IntToStr(i)
    else if i mod 4 = 1 then a[i] := i * 37 - 200
    else if i mod 4 = 2 then a[i] := (i * 3) / 4
    else a[i] := '';
  i := 0;
  j := 11;
  while i < j do
  begin
    t := a[i]; a[i] := a[j]; a[j] := t;
    i := i + 1;
    j := j - 1;
  end;
  WriteLn(IntToStr(kind) + ' swapped: ' + Show(a, 0, 11));
  u := a[0];
  for i := 0 to 10 do
    a[i] := a[i + 1];
  a[11] := u;
  WriteLn(IntToStr(kind) + ' rotated: ' + Show(a, 0, 11));
  if VarIsStr(t) then WriteLn(IntToStr(kind) + ' last held: ''' + VarToStr(t) + ''' text')
  else WriteLn(IntToStr(kind) + ' last held: ' + VarToStr(t) + ' other');
end;

{ Two parallel arrays of texts reversed in a for loop, each swap through
  its own variable. }
procedure Reverse;
var a: array[10]; b: Variant; i: Integer; x, y: string;
begin
  b := VarArrayCreate([0, 9], 256);
  for i := 0 to 9 do
  begin
    a[i] := 'a' + IntToStr(i * i);
    b[i] := i * 11;
  end;
  for i := 0 to 4 do
  begin
    x := a[i]; a[i] := a[9 - i]; a[9 - i] := x;
    y := b[i]; b[i] := b[9 - i]; b[9 - i] := y;
  end;
  WriteLn('reversed: ' + Show(a, 0, 9) + ' / ' + Show(b, 0, 9) + ' x=' + x + ' y=' + y);
end;

procedure SwapAt(var a: Variant; i, j: Integer);
var t: Variant;
begin
  t := a[i];
  a[i] := a[j];
  a[j] := t;
end;

procedure ThroughRoutine;
var a: Variant; i: Integer;
begin
  a := VarArrayCreate([0, 5], 12);
  for i := 0 to 5 do a[i] := Chr(Ord('f') - i) + IntToStr(i);
  for i := 0 to 2 do SwapAt(a, i, 5 - i);
  SwapAt(a, 1, 1);
  WriteLn('routine: ' + Show(a, 0, 5));
end;

{ A held text read by what does not take it: the plain records then give
  the result or the error. }
procedure Leaves;
var a, ints, nested, shared: Variant; i: Integer; x, y, z: Variant;
begin
  a := VarArrayCreate([0, 3], 12);
  a[0] := '12'; a[1] := 'ab'; a[2] := 2.5; a[3] := 'cd';
  x := a[0]; y := x; z := y + 1;
  WriteLn('added: ' + VarToStr(z));
  x := a[3]; y := x;
  if y > 'cc' then WriteLn('compared: greater') else WriteLn('compared: not greater');
  ints := VarArrayCreate([0, 1], 3);
  x := a[0]; ints[0] := x;
  WriteLn('into integers: ' + VarToStr(ints[0]));
  try
    x := a[1]; ints[1] := x;
    WriteLn('into integers: no error');
  except
    WriteLn('into integers: ' + LastExceptionMessage);
  end;
  nested := VarArrayCreate([0, 1], 12);
  nested[0] := VarArrayCreate([0, 1], 12);
  x := a[3]; nested[0] := x; nested[1] := a[1];
  WriteLn('over an array: ' + Show(nested, 0, 1));
  shared := a;
  x := a[0]; a[0] := a[3]; a[3] := x;
  WriteLn('shared: ' + Show(shared, 0, 3) + ' / ' + Show(a, 0, 3));
  i := 3;
  try
    x := a[i]; a[i] := a[i + 1]; a[i + 1] := x;
    WriteLn('bounds: no error');
  except
    WriteLn('bounds: ' + LastExceptionMessage);
  end;
  WriteLn('after: ' + Show(a, 0, 3) + ' x=' + VarToStr(x));
end;

{ A store into an element whose conversion raises (a Date out of range
  written as a text) in the middle of a turn: the variables the turn gave
  values before it keep them. }
procedure RaisingStore;
var dates, texts, kept, x, y, i;
begin
  kept := VarArrayCreate([0, 3], 12);
  dates := VarArrayCreate([0, 3], 7);
  texts := VarArrayCreate([0, 3], 258);
  dates[0] := 1; dates[1] := 2; dates[2] := 9007199254740993; dates[3] := 5;
  texts[0] := 'p'; texts[1] := 'q'; texts[2] := 'r'; texts[3] := 's';
  x := 0;
  try
    for i := 0 to 3 do
    begin
      x := x + 10;
      texts[i] := dates[i];
    end;
  except
    WriteLn('raising store: ' + LastExceptionMessage);
  end;
  WriteLn('raising store: x=' + VarToStr(x) + ' i=' + VarToStr(i) + ' ' + Show(texts, 0, 3));
  texts[0] := 'p'; texts[1] := 'q'; texts[2] := 'r'; texts[3] := 's';
  x := 0;
  try
    for i := 0 to 3 do
    begin
      x := x + 10;
      y := texts[i]; texts[i] := dates[i]; kept[i] := y;
    end;
  except
    WriteLn('raising store: ' + LastExceptionMessage);
  end;
  WriteLn('raising store: x=' + VarToStr(x) + ' y=' + VarToStr(y) + ' i=' + VarToStr(i) + ' ' + Show(texts, 0, 3)
          + ' / ' + Show(kept, 0, 3));
end;

begin
  SortDeclared;
  SwapKind(8);
  SwapKind(256);
  SwapKind(12);
  Reverse;
  ThroughRoutine;
  Leaves;
  RaisingStore;
end.
