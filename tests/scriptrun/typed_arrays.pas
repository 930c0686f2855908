{ Typed arrays of every number kind as scripts see them: the kind and value
  of a new element, values stored converted to the kind (wrapped, rounded,
  refused), stores inside loops, copies that part on a write (assigned,
  passed to a routine, held in another array), two dimensions,
  bounds, and the elements as texts. }
var kinds: array[15];
    k, i, j, kind: Integer; n: Variant;
    a, b, c, d, nest: Variant;

function Text(v: Variant): string;
var kind: string;
begin
  kind := '';
  if VarIsFloat(v) then kind := kind + 'F';
  if VarIsOrdinal(v) then kind := kind + 'O';
  if VarIsNumeric(v) then kind := kind + 'N';
  if VarIsStr(v) then kind := kind + 'S';
  if VarIsNull(v) then kind := kind + 'Null';
  if VarIsEmpty(v) then kind := kind + 'Empty';
  try
    Result := kind + ':' + VarToStr(v);
  except
    Result := kind + ':(no text)';
  end;
end;

procedure Put(var a: Variant; i: Integer; v: Variant);
begin
  try
    a[i] := v;
    WriteLn('  ' + Text(v) + ' -> ' + Text(a[i]));
  except
    WriteLn('  ' + Text(v) + ' -> raised ' + LastExceptionMessage);
  end;
end;

procedure Change(x: Variant);
begin
  x[0] := 99;
  WriteLn('  changed in a routine: ' + Text(x[0]));
end;

procedure ChangeVar(var x: Variant);
begin
  x[1] := 77;
end;

function Sum(x: Variant): Variant;
var i: Integer;
begin
  Result := 0;
  for i := VarArrayLowBound(x, 1) to VarArrayHighBound(x, 1) do
    Result := Result + x[i];
end;

// Loops in a routine over its own arrays: values that wrap or round as they
// are stored, elements copied into another array, read back compared.
procedure Loops(kind: Integer);
var a, b: Variant; i, s, up: Variant;
begin
  try
    a := VarArrayCreate([0, 9], kind);
    b := VarArrayCreate([0, 9], kind);
    for i := 0 to 9 do
    begin
      a[i] := i * 9000 - 20000;
      b[i] := i * 0.75;
    end;
    s := 0;
    for i := 0 to 9 do
      s := s + a[i] - b[i];
    WriteLn('  routine loops ' + Text(s) + ' ' + Text(a[9]) + ' ' + Text(b[3]));
    up := 0;
    for i := 0 to 9 do
      a[i] := b[i];
    for i := 1 to 9 do
      if a[i] > a[i - 1] then up := up + 1;
    WriteLn('  copied ' + Text(up) + ' ' + Text(a[5]));
  except
    WriteLn('  routine loops raised ' + LastExceptionMessage);
  end;
end;

begin
  kinds[0] := 2; kinds[1] := 3; kinds[2] := 4; kinds[3] := 5; kinds[4] := 6; kinds[5] := 7;
  kinds[6] := 10; kinds[7] := 11; kinds[8] := 16; kinds[9] := 17; kinds[10] := 18; kinds[11] := 19;
  kinds[12] := 20; kinds[13] := 21; kinds[14] := 14; kinds[15] := 12;
  for k := 0 to 15 do
  begin
    kind := kinds[k];
    WriteLn('kind ' + IntToStr(kind));
    try
      a := VarArrayCreate([-2, 5], kind);
    except
      WriteLn('  create raised ' + LastExceptionMessage);
      Continue;
    end;
    WriteLn('  array ' + IntToStr(VarArrayLowBound(a, 1)) + '..'
      + IntToStr(VarArrayHighBound(a, 1)) + ' new ' + Text(a[-2]) + ' ' + Text(a[5]));
    // Stores of values at and past the edges of each kind.
    Put(a, -2, 7);
    Put(a, -1, -1);
    Put(a, 0, 255);
    Put(a, 0, 256);
    Put(a, 1, 32767);
    Put(a, 1, 32768);
    Put(a, 1, -32769);
    Put(a, 2, 65535);
    Put(a, 2, 2147483647);
    Put(a, 2, 4294967295);
    Put(a, 3, 5000000000);
    Put(a, 3, 2.5);
    Put(a, 3, 3.5);
    Put(a, 3, -2.5);
    Put(a, 4, 0.1);
    Put(a, 4, 1.23456);
    Put(a, 4, 1e20);
    Put(a, 4, 1e300);
    Put(a, 5, True);
    Put(a, 5, False);
    Put(a, 5, '12');
    Put(a, 5, ' 3,5');
    Put(a, 5, 'x');
    Put(a, 5, Null);
    Put(a, 5, Unassigned);
    // Stores inside a loop, and sums of the elements.
    for i := -2 to 5 do
      a[i] := i * 3 + 1;
    n := 0;
    for i := -2 to 5 do
      n := n + a[i];
    WriteLn('  loop stores ' + Text(n) + ' ' + Text(a[5]) + ' sum ' + Text(Sum(a)));
    try
      for i := -2 to 5 do
        a[i] := a[i] * 2 - 1;
    except
      WriteLn('  read and written: raised ' + LastExceptionMessage);
    end;
    WriteLn('  read and written ' + Text(a[-2]) + ' ' + Text(a[5]));
    // Copies part on a write.
    b := a;
    b[0] := 11;
    WriteLn('  copy ' + Text(a[0]) + ' ' + Text(b[0]));
    Change(a);
    WriteLn('  after the routine ' + Text(a[0]));
    ChangeVar(a);
    WriteLn('  after a var parameter ' + Text(a[1]));
    nest := VarArrayCreate([0, 1], 12);
    nest[0] := a;
    nest[1] := a;
    a[2] := 5;
    c := nest[0];
    c[3] := 6;
    WriteLn('  held ' + Text(nest[0][2]) + ' ' + Text(nest[1][3]) + ' ' + Text(a[2]) + ' ' + Text(c[3]));
    nest[1][4] := 9;
    WriteLn('  held, written ' + Text(nest[1][4]) + ' ' + Text(nest[0][4]) + ' ' + Text(a[4]));
    // Two dimensions.
    d := VarArrayCreate([0, 2, 1, 3], kind);
    for i := 0 to 2 do
      for j := 1 to 3 do
        d[i, j] := i * 10 + j;
    n := 0;
    for i := 0 to 2 do
      for j := 1 to 3 do
        n := n + d[i, j] * j;
    Loops(kind);
    WriteLn('  two dimensions ' + Text(n) + ' ' + Text(d[2, 3]));
    try
      WriteLn(Text(a[9]));
    except
      WriteLn('  outside ' + LastExceptionMessage);
    end;
  end;
end.
