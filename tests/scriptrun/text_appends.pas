// Statements that store into the text they start from, joined with two or
// more pieces: variables, var parameters, elements and records' fields,
// pieces of every kind, texts held elsewhere too, and pieces that fail.
var s, t, u, piece: string;
    i, n: Integer;
    alpha: array[4];
    a: array[3];
    recs: array[2];
    w: Variant;

procedure AddTo(var d: string; x: string);
begin
  d := d + x + ';';
end;

procedure Twice(var d, e: string);
begin
  d := d + e + e;
end;

function Build(k: Integer): string;
var loc: string; j: Integer;
begin
  loc := '';
  for j := 1 to k do
    loc := loc + IntToStr(j) + ',';
  Result := loc;
end;

function Bump: string;
begin
  s := s + '!';
  Result := '?';
end;

begin
  alpha[0] := 'A'; alpha[1] := 'B'; alpha[2] := 'C'; alpha[3] := 'D';
  piece := 'ab';
  s := '';
  for i := 1 to 5 do
    s := s + piece + ',';
  WriteLn(s);
  s := '';
  for i := 1 to 5 do
    s := s + IntToStr(i * 7) + ',';
  WriteLn(s);
  t := 'xyz';
  s := '';
  for i := 1 to 3 do
    s := s + Copy(t, i, 2) + #13#10;
  WriteLn(Length(s));
  s := '';
  for i := 0 to 15 do
    s := s + alpha[i shr 2] + alpha[i and 3];
  WriteLn(s);
  s := '';
  for i := 1 to 3 do
    s := s + t[i] + Chr(64 + i) + '-';
  WriteLn(s);
  WriteLn(Build(6));
  u := 'v';
  for i := 1 to 3 do
    AddTo(u, IntToStr(i));
  WriteLn(u);
  // one text held by two: the other keeps its value
  s := 'base';
  t := s;
  s := s + '+' + '1';
  WriteLn(t + ' ' + s);
  // elements, and an element holding the text another holds too
  a[0] := 'e'; a[1] := '';
  for i := 1 to 4 do
    a[0] := a[0] + IntToStr(i) + '.';
  a[1] := a[0];
  a[0] := a[0] + 'x' + 'y';
  WriteLn(a[0] + ' ' + a[1]);
  for i := 1 to 3 do
    a[2] := a[1] + '<' + '>';
  WriteLn(a[2]);
  // a record's field (an element of an element)
  recs[0] := ['name', 0]; recs[1] := ['other', 1];
  for i := 1 to 3 do
    recs[1][0] := recs[1][0] + '.' + IntToStr(i);
  WriteLn(recs[1][0] + ' ' + recs[0][0]);
  // a var parameter aliasing the text it joins
  s := 'ab';
  Twice(s, s);
  WriteLn(s);
  s := 'q';
  AddTo(s, s);
  WriteLn(s);
  // a piece that changes the text, and one that reads it
  s := 'z';
  s := s + Bump + '#';
  WriteLn(s);
  s := 'len';
  s := s + IntToStr(Length(s)) + s;
  WriteLn(s);
  // pieces that are no texts
  s := '12';
  s := s + 5 + '3';
  WriteLn(s);
  s := 'n';
  try
    s := s + 'a' + 5 + 'x';
  except
    WriteLn(LastExceptionClassName);
  end;
  WriteLn(s);
  n := 1;
  n := n + 2 + 3;
  WriteLn(n);
  w := Null;
  w := w + 'a' + 'b';
  WriteLn(VarIsNull(w));
  // a piece that fails: the text stays as it was
  s := 'kept';
  i := 9;
  try
    s := s + 'a' + alpha[i] + 'b';
  except
    WriteLn('error: ' + LastExceptionMessage);
  end;
  WriteLn(s);
  a[0] := 'el';
  try
    a[0] := a[0] + 'a' + alpha[i];
  except
    WriteLn('error: ' + LastExceptionMessage);
  end;
  WriteLn(a[0]);
  try
    s := s + '1' + IntToStr(StrToInt('x')) + '2';
  except
    WriteLn('error: ' + LastExceptionMessage);
  end;
  WriteLn(s);
  s := s + '.' + 'end';
  WriteLn(s);
end.
