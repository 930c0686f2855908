var names: array[48];
    i, s, n: Integer; name: string;
begin
  names[0] := 'WALL'; names[1] := 'ROOF'; names[2] := 'FLOOR'; names[3] := 'WINDOW';
  names[4] := 'DOOR'; names[5] := 'BOILER'; names[6] := 'PUMP'; names[7] := 'FAN';
  names[8] := 'LAMP'; names[9] := 'LED'; names[10] := 'HEATPUMP'; names[11] := 'SOLAR';
  names[12] := 'TANK'; names[13] := 'PIPE'; names[14] := 'VALVE'; names[15] := 'RADIATOR';
  names[16] := 'CHILLER'; names[17] := 'DUCT'; names[18] := 'GLAZING'; names[19] := 'SHADE';
  names[20] := 'METER'; names[21] := 'SENSOR'; names[22] := 'CONTROL'; names[23] := 'MOTOR';
  names[24] := 'DRIVE'; names[25] := 'TOWER'; names[26] := 'COIL'; names[27] := 'FILTER';
  names[28] := 'HOOD'; names[29] := 'OVEN'; names[30] := 'ATTIC'; names[31] := 'BASEMENT';
  names[32] := 'GARAGE'; names[33] := 'SHED'; names[34] := 'PORCH'; names[35] := 'CELLAR';
  names[36] := 'LOFT'; names[37] := 'STAIRS'; names[38] := 'CHIMNEY'; names[39] := 'HALL';
  names[40] := 'DECK'; names[41] := 'YARD'; names[42] := 'GATE'; names[43] := 'FENCE';
  names[44] := 'POOL'; names[45] := 'SAUNA'; names[46] := 'ROOFLIGHT'; names[47] := 'WALLS';
  s := 0;
  n := 0;
  for i := 1 to 100000 do
  begin
    name := names[i * 7 mod 48];
    if name = 'WALL' then s := s + 1
    else if (name = 'ROOF') or (name = 'FLOOR') then s := s + 2
    else if name = 'WINDOW' then n := n + 1
    else if (name = 'DOOR') or (name = 'GLAZING') or (name = 'SHADE') then s := s - 1
    else if name = 'BOILER' then s := s + Length(name)
    else if (name = 'PUMP') or (name = 'FAN') or (name = 'MOTOR') or (name = 'DRIVE') then n := n + 3
    else if (name = 'LAMP') or (name = 'LED') then s := s + 5
    else if name = 'HEATPUMP' then n := n + 7
    else if name = 'SOLAR' then s := s xor 3
    else if (name = 'TANK') or (name = 'PIPE') or (name = 'VALVE') then n := n - 2
    else if name = 'RADIATOR' then s := s + 9
    else if (name = 'CHILLER') or (name = 'TOWER') or (name = 'COIL') then n := n + 4
    else if (name = 'DUCT') or (name = 'FILTER') then s := s - 3
    else if name = 'METER' then n := n + 11
    else if (name = 'SENSOR') or (name = 'CONTROL') then s := s + 13
    else if name = 'HOOD' then n := n + 6
    else if name = 'OVEN' then s := s + 8
    else n := n - 1;
  end;
  WriteLn(IntToStr(s) + ' ' + IntToStr(n));
end.
