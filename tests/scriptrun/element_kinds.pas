{ Arrays of every element kind: values stored into them converted as the
  platform converts, and their elements in arithmetic, with their result
  kinds (float, ordinal, numeric, text), texts and errors. }
var kinds: array[12];
    values: array[14];
    a, x, y: Variant;
    k, i, j: Integer;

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

begin
  kinds[0] := 2; kinds[1] := 3; kinds[2] := 4; kinds[3] := 5; kinds[4] := 6; kinds[5] := 7;
  kinds[6] := 11; kinds[7] := 17; kinds[8] := 20; kinds[9] := 8; kinds[10] := 256; kinds[11] := 18;
  kinds[12] := 19;
  values[0] := 7; values[1] := -3; values[2] := 2.5; values[3] := 3.5; values[4] := -0.5;
  values[5] := 40.0; values[6] := 5000000000; values[7] := True; values[8] := '12';
  values[9] := 1e15; values[10] := -1234.5678; values[11] := 70000; values[12] := 0.0;
  values[13] := 255; values[14] := -0.0;
  for k := 0 to 12 do
  begin
    WriteLn('kind ' + IntToStr(kinds[k]));
    a := VarArrayCreate([0, 14], kinds[k]);
    for i := 0 to 14 do
    begin
      try
        a[i] := values[i];
        Show(a[i]);
      except
        WriteLn('store ' + IntToStr(i) + ' raised');
      end;
    end;
    for i := 0 to 3 do
      for j := 0 to 3 do
      begin
        try
          x := a[i] + a[j];
          Show(x);
          x := a[i] - a[j] * a[i];
          Show(x);
          x := a[i] / a[j + 1];
          Show(x);
          if a[i] < a[j] then WriteLn('less');
        except
          WriteLn('op ' + IntToStr(i) + ' ' + IntToStr(j) + ' raised');
        end;
      end;
    // Result kinds of the elements' arithmetic, and the elements beside a
    // text (a Boolean reads a text as a Boolean when compared).
    for i := 0 to 3 do
    begin
      try
        Show(a[i] * a[i + 1] + a[i]);
        Show(a[i] - a[i + 1]);
      except
        WriteLn('arithmetic raised');
      end;
      try
        if a[i] = 'True' then WriteLn('equals True') else WriteLn('differs from True');
        if a[i] < '1' then WriteLn('below 1') else WriteLn('not below 1');
      except
        WriteLn('compare raised');
      end;
      try
        Show(a[i] + '1');
        Show(a[i] * '2');
      except
        WriteLn('text operand raised');
      end;
    end;
    y := a[5];
    try
      for i := 0 to 14 do
      begin
        y := y * 2 + a[i];
        a[i] := y;
      end;
    except
      WriteLn('loop raised at ' + IntToStr(i));
    end;
    Show(y);
  end;
  a := VarArrayCreate([0, 2], 8);
  a[0] := '12'; a[1] := 'x'; a[2] := '-0';
  Show(a[0] * a[2]); Show(a[0] + a[2]); Show(a[0] - 2); Show(2.5 * a[0]); Show(True * a[0]);
  try Show(a[1] * 2); except WriteLn('text raised'); end;
end.
