{ Dates read from arrays in loops beside whole numbers: a Date plus or
  minus an Integer or Int64 (either side) is a Date, its product a Double;
  whole and fractional dates, below 0 and -0, from an array of dates and
  from Variant elements that hold dates, stored into Variant, Date and
  Double elements; a product or a sum past the Doubles' range raises
  where the plain statements raise it. Dates beside Doubles and Dates (two Dates'
  difference a Double), dates rounded by div and mod (halves to even),
  and compared with whole numbers, Doubles and Dates. Each result as a text (a Date prints as a
  date) and as its number. }
var vals: array[9];

function Show(v: Variant): string;
begin
  try
    Result := VarToStr(v) + '=' + FloatToStr(v);
  except
    Result := '(no text)=' + FloatToStr(v);
  end;
end;

function Line(a: Variant): string;
var i: Integer;
begin
  Result := '';
  for i := VarArrayLowBound(a, 1) to VarArrayHighBound(a, 1) do
    Result := Result + ' ' + Show(a[i]);
end;

procedure Run(kind, into: Integer);
var a, dates, r: Variant; i, k, n: Integer; w: Variant;
begin
  n := 9;
  dates := VarArrayCreate([0, n - 1], 7);
  a := VarArrayCreate([0, n - 1], kind);
  for i := 0 to n - 1 do
  begin
    dates[i] := vals[i];
    a[i] := dates[i];
  end;
  r := VarArrayCreate([0, 6 * n - 1], into);
  k := 3;
  w := 5000000000;   // an Int64
  for i := 0 to n - 1 do
  begin
    r[i] := a[i] + k;
    r[n + i] := k - a[i];
    r[2 * n + i] := a[i] * k;
    r[3 * n + i] := i * a[i];
    r[4 * n + i] := a[i] - i + w - w;
    r[5 * n + i] := (a[i] - 2) * (i - 4) + 1;
  end;
  WriteLn(IntToStr(kind) + ' into ' + IntToStr(into) + ':' + Line(r));
end;

procedure Mixed(kind: Integer);
var a, dates, r: Variant; i, n, c: Integer; h: Double;
begin
  n := 9;
  dates := VarArrayCreate([0, n - 1], 7);
  a := VarArrayCreate([0, n - 1], kind);
  for i := 0 to n - 1 do
  begin
    dates[i] := vals[i];
    a[i] := dates[i];
  end;
  r := VarArrayCreate([0, 6 * n - 1], 12);
  h := 0.5;
  c := 0;
  for i := 0 to n - 1 do
  begin
    r[i] := a[i] + h;
    r[n + i] := h - a[i];
    r[2 * n + i] := a[i] - a[n - 1 - i];
    r[3 * n + i] := a[i] + a[n - 1 - i] * h;
    r[4 * n + i] := a[i] div 2 + a[i] mod 3 * 10;
    r[5 * n + i] := (a[i] + 1) div 1;
    if a[i] > 1 then c := c + 1;
    if a[i] >= h then c := c + 10;
    if a[i] < a[n - 1 - i] then c := c + 100;
    if a[i] = 0 then c := c + 1000;
  end;
  WriteLn(IntToStr(kind) + ' mixed ' + IntToStr(c) + ':' + Line(r));
end;

procedure Overflow(kind: Integer);
var a, dates, r: Variant; i, k: Integer; h: Double;
begin
  dates := VarArrayCreate([0, 11], 7);
  for i := 0 to 11 do
    dates[i] := i - 5;
  dates[8] := 1E300; dates[10] := -1E308; dates[11] := 1E308;
  a := VarArrayCreate([0, 11], kind);
  for i := 0 to 11 do
    a[i] := dates[i];
  r := VarArrayCreate([0, 11], 12);
  k := 0;
  try
    for i := 0 to 11 do
    begin
      r[i] := a[i] * 1000000000 - i;
      k := k + 1;
    end;
  except
    WriteLn(IntToStr(kind) + ' raised after ' + IntToStr(k));
  end;
  WriteLn(IntToStr(kind) + ' products:' + Line(r));
  h := 1.7E308;
  k := 0;
  try
    for i := 0 to 11 do
    begin
      r[i] := a[i] + h;
      k := k + 1;
    end;
  except
    WriteLn(IntToStr(kind) + ' raised after ' + IntToStr(k));
  end;
  WriteLn(IntToStr(kind) + ' sums:' + Line(r));
end;

begin
  vals[0] := 0; vals[1] := 1; vals[2] := -1; vals[3] := 2.5; vals[4] := -2.25; vals[5] := 45000;
  vals[6] := -0.5 * 0; vals[7] := 0.75; vals[8] := -693593;
  Run(7, 12); Run(7, 7); Run(7, 5); Run(12, 12); Run(12, 7);
  Mixed(7); Mixed(12);
  Overflow(7); Overflow(12);
end.
