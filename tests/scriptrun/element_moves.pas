{ Elements moved to elements inside loops of integer work: shifts up and
  down within one array (overlapping), moves between two arrays of the same
  and of other kinds (Variant, OleStr, String, Integer, Double), of texts,
  numbers, texts held as numbers, Empty and Null; an element into itself,
  an array shared by two variables (the other keeps its values), an index
  out of bounds and a text that does not convert (the same error at the
  same place). }

function Kind(v: Variant): string;
begin
  if VarIsStr(v) then Result := 's'
  else if VarIsNull(v) then Result := 'n'
  else if VarIsEmpty(v) then Result := 'e'
  else if VarIsFloat(v) then Result := 'f'
  else if VarIsOrdinal(v) then Result := 'o'
  else Result := '?';
end;

function Show(a: Variant): string;
var i: Integer;
begin
  Result := '';
  for i := VarArrayLowBound(a, 1) to VarArrayHighBound(a, 1) do
    Result := Result + ' ' + Kind(a[i]) + ':' + VarToStr(a[i]);
end;

{ Values of every sort: texts, whole numbers, a half, texts held as
  numbers (stored by arithmetic into a text array), Empty and Null. }
function Filled(kind: Integer): Variant;
var a, w: Variant; i: Integer;
begin
  a := VarArrayCreate([0, 7], kind);
  w := VarArrayCreate([0, 0], 8);
  for i := 0 to 7 do
    case i mod 4 of
      0: a[i] := 'w' + IntToStr(i);
      1: a[i] := i * 11;
      2: begin w[0] := i * 3 - 10; a[i] := w[0]; end;
    else
      if kind = 12 then
      begin
        if i = 3 then a[i] := Null;
      end
      else
        a[i] := IntToStr(i) + '.5';
    end;
  Result := a;
end;

procedure Shifts(kind: Integer);
var a: Variant; k, n: Integer;
begin
  a := Filled(kind);
  n := 6;
  for k := n downto 2 do
    a[k + 1] := a[k];
  WriteLn(IntToStr(kind) + ' up:' + Show(a));
  a := Filled(kind);
  for k := 1 to 6 do
    a[k - 1] := a[k];
  WriteLn(IntToStr(kind) + ' down:' + Show(a));
  a := Filled(kind);
  k := 7;
  while k > 0 do
  begin
    a[k] := a[k - 1];
    k := k - 2;
  end;
  for k := 0 to 7 do
    a[k] := a[k];
  WriteLn(IntToStr(kind) + ' while:' + Show(a));
end;

{ From an array of one kind into one of another. }
procedure Between(fromKind, toKind: Integer);
var a, b: Variant; k: Integer; line: string;
begin
  a := Filled(fromKind);
  b := VarArrayCreate([0, 7], toKind);
  line := IntToStr(fromKind) + '>' + IntToStr(toKind) + ':';
  try
    for k := 0 to 7 do
      b[7 - k] := a[k];
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(k);
  end;
  WriteLn(line + Show(b));
end;

{ Texts that read as numbers into arrays of numbers, numbers into texts. }
procedure Converted(toKind: Integer);
var a, b, c: Variant; k: Integer;
begin
  a := VarArrayCreate([0, 5], 8);
  a[0] := '12';
  a[1] := ' 7';
  a[2] := '-3';
  a[3] := 40;
  a[3] := a[3] + 2;
  a[4] := 2;
  a[4] := a[4] * 4;
  a[5] := '0';
  b := VarArrayCreate([0, 5], toKind);
  for k := 0 to 5 do
    b[k] := a[5 - k];
  c := VarArrayCreate([0, 5], 12);
  for k := 0 to 5 do
    c[k] := b[k];
  for k := 0 to 5 do
    a[k] := c[k];
  WriteLn('into ' + IntToStr(toKind) + ':' + Show(b) + ' /' + Show(a));
end;

procedure Shared;
var a, b: Variant; k: Integer;
begin
  a := Filled(12);
  b := a;
  k := 7;
  while k > 0 do
  begin
    a[k] := a[k - 1];
    k := k - 1;
  end;
  WriteLn('shared a:' + Show(a));
  WriteLn('shared b:' + Show(b));
end;

procedure Errors(kind: Integer);
var a: Variant; k: Integer; line: string;
begin
  a := Filled(kind);
  line := IntToStr(kind) + ' bounds:';
  try
    for k := 3 to 9 do
      a[k - 3] := a[k];
  except
    line := line + ' ' + LastExceptionMessage + ' at ' + IntToStr(k);
  end;
  WriteLn(line + Show(a));
end;

begin
  Shifts(12);
  Shifts(8);
  Shifts(256);
  Between(12, 12);
  Between(12, 8);
  Between(8, 256);
  Between(256, 12);
  Between(8, 5);
  Between(12, 3);
  Converted(5);
  Converted(3);
  Converted(2);
  Converted(256);
  Shared;
  Errors(12);
  Errors(8);
end.
