// Doubles at 2^63 and past it (and the last one below it, and -2^63, which
// fits) rounded for an Int64, Integer or Byte element, for div, mod, and,
// shr, outside loops and in loops run in registers; Singles past it into
// whole elements; Doubles whose Currency (times 10^4) is at 2^63 and past
// it into Currency elements and beside Currencies: past 2^63 rounding
// raises, on the fast paths as on the plain records.
var v, a, b, e, f, c, cv: Variant; i, k, x, r, y;
begin
  v := VarArrayCreate([0, 7], 5);
  v[0] := 9223372036854775807.0;
  v[1] := -9223372036854775808.0;
  v[2] := 1e19;
  v[3] := -1e19;
  v[4] := 9223372036854774784.0;
  v[5] := -9223372036854777856.0;
  v[6] := 18446744073709551616.0;
  v[7] := 1e300;
  a := VarArrayCreate([0, 7], 20);
  b := VarArrayCreate([0, 7], 3);
  e := VarArrayCreate([0, 7], 17);
  for k := 0 to 7 do
  begin
    x := v[k];
    try a[k] := x; WriteLn(IntToStr(k) + ' int64 ' + VarToStr(a[k]));
    except WriteLn(IntToStr(k) + ' int64 error: ' + LastExceptionMessage); end;
    try b[k] := x; WriteLn(IntToStr(k) + ' integer ' + VarToStr(b[k]));
    except WriteLn(IntToStr(k) + ' integer error: ' + LastExceptionMessage); end;
    try e[k] := x; WriteLn(IntToStr(k) + ' byte ' + VarToStr(e[k]));
    except WriteLn(IntToStr(k) + ' byte error: ' + LastExceptionMessage); end;
    try r := x div 3; WriteLn(IntToStr(k) + ' div ' + VarToStr(r));
    except WriteLn(IntToStr(k) + ' div error: ' + LastExceptionMessage); end;
    try r := x mod 7; WriteLn(IntToStr(k) + ' mod ' + VarToStr(r));
    except WriteLn(IntToStr(k) + ' mod error: ' + LastExceptionMessage); end;
    try r := x and 255; WriteLn(IntToStr(k) + ' and ' + VarToStr(r));
    except WriteLn(IntToStr(k) + ' and error: ' + LastExceptionMessage); end;
    try r := x shr 60; WriteLn(IntToStr(k) + ' shr ' + VarToStr(r));
    except WriteLn(IntToStr(k) + ' shr error: ' + LastExceptionMessage); end;
  end;
  // the same in loops the machine runs in registers, each Double halved
  // after each round
  for k := 0 to 7 do
  begin
    try
      for i := 0 to 7 do
        a[i] := v[i];
    except WriteLn(IntToStr(k) + ' loop int64 at ' + IntToStr(i) + ' error: ' + LastExceptionMessage); end;
    try
      r := 0;
      for i := 0 to 7 do
        r := r + v[i] div 1000;
    except WriteLn(IntToStr(k) + ' loop div at ' + IntToStr(i) + ' error: ' + LastExceptionMessage); end;
    try
      for i := 0 to 7 do
        b[i] := v[i] * 1;
    except WriteLn(IntToStr(k) + ' loop integer at ' + IntToStr(i) + ' error: ' + LastExceptionMessage); end;
    try
      x := v[k];
      r := 0;
      for i := 0 to 3 do
        r := r + (x + i) mod 1000;
      WriteLn(IntToStr(k) + ' loop mod ' + VarToStr(r));
    except WriteLn(IntToStr(k) + ' loop mod error: ' + LastExceptionMessage); end;
    v[k] := v[k] / 2;
  end;
  WriteLn(VarToStr(a[0]) + ' ' + VarToStr(a[1]) + ' ' + VarToStr(a[4]));

  // Singles past 2^63 into whole elements
  f := VarArrayCreate([0, 5], 4);
  f[0] := 1e19;
  f[1] := -1e19;
  f[2] := 9.3e18;
  f[3] := 9.2e18;
  f[4] := 9223372036854775807.0;
  f[5] := -9223372036854775808.0;
  for k := 0 to 5 do
  begin
    try a[k] := f[k]; WriteLn(IntToStr(k) + ' single int64 ' + VarToStr(a[k]));
    except WriteLn(IntToStr(k) + ' single int64 error: ' + LastExceptionMessage); end;
    try b[k] := f[k]; WriteLn(IntToStr(k) + ' single integer ' + VarToStr(b[k]));
    except WriteLn(IntToStr(k) + ' single integer error: ' + LastExceptionMessage); end;
  end;

  // Doubles whose Currency is at 2^63 / 10^4 and past it
  c := VarArrayCreate([0, 5], 6);
  cv := VarArrayCreate([0, 5], 12);
  v := VarArrayCreate([0, 5], 5);
  v[0] := 922337203685477.5807;
  v[1] := 922337203685477.5808;
  v[2] := -922337203685477.5808;
  v[3] := -922337203685477.75;
  v[4] := 1e15;
  v[5] := 922337203685477.0;
  for k := 0 to 5 do
  begin
    x := v[k];
    try c[k] := x; WriteLn(IntToStr(k) + ' currency ' + VarToStr(c[k]));
    except WriteLn(IntToStr(k) + ' currency error: ' + LastExceptionMessage); end;
    try cv[k] := c[1] * 0 + 1; y := cv[k] + x; WriteLn(IntToStr(k) + ' currency sum ' + VarToStr(y));
    except WriteLn(IntToStr(k) + ' currency sum error: ' + LastExceptionMessage); end;
    try y := c[3] - x; WriteLn(IntToStr(k) + ' currency difference ' + VarToStr(y));
    except WriteLn(IntToStr(k) + ' currency difference error: ' + LastExceptionMessage); end;
  end;
  // the same Doubles as Dates
  e := VarArrayCreate([0, 5], 7);
  for k := 0 to 5 do
  begin
    e[k] := v[k];
    try c[k] := e[k]; WriteLn(IntToStr(k) + ' date currency ' + VarToStr(c[k]));
    except WriteLn(IntToStr(k) + ' date currency error: ' + LastExceptionMessage); end;
  end;
  for k := 0 to 1 do
  begin
    try
      for i := 0 to 5 do
        c[i] := v[i];
    except WriteLn(IntToStr(k) + ' loop currency at ' + IntToStr(i) + ' error: ' + LastExceptionMessage); end;
    try
      r := c[5];
      for i := 0 to 5 do
        r := c[5] + v[i];
      WriteLn(IntToStr(k) + ' loop currency sum ' + VarToStr(r));
    except WriteLn(IntToStr(k) + ' loop currency sum at ' + IntToStr(i) + ' error: ' + LastExceptionMessage); end;
    v[1] := 1;
  end;
end.
