local names = {
  'WALL', 'ROOF', 'FLOOR', 'WINDOW', 'DOOR', 'BOILER',
  'PUMP', 'FAN', 'LAMP', 'LED', 'HEATPUMP', 'SOLAR',
  'TANK', 'PIPE', 'VALVE', 'RADIATOR', 'CHILLER', 'DUCT',
  'GLAZING', 'SHADE', 'METER', 'SENSOR', 'CONTROL', 'MOTOR',
  'DRIVE', 'TOWER', 'COIL', 'FILTER', 'HOOD', 'OVEN',
  'ATTIC', 'BASEMENT', 'GARAGE', 'SHED', 'PORCH', 'CELLAR',
  'LOFT', 'STAIRS', 'CHIMNEY', 'HALL', 'DECK', 'YARD',
  'GATE', 'FENCE', 'POOL', 'SAUNA', 'ROOFLIGHT', 'WALLS',
}
local s, n = 0, 0
for i = 1, 100000 do
  local name = names[i * 7 % 48 + 1]
  if name == 'WALL' then s = s + 1
  elseif name == 'ROOF' or name == 'FLOOR' then s = s + 2
  elseif name == 'WINDOW' then n = n + 1
  elseif name == 'DOOR' or name == 'GLAZING' or name == 'SHADE' then s = s - 1
  elseif name == 'BOILER' then s = s + #name
  elseif name == 'PUMP' or name == 'FAN' or name == 'MOTOR' or name == 'DRIVE' then n = n + 3
  elseif name == 'LAMP' or name == 'LED' then s = s + 5
  elseif name == 'HEATPUMP' then n = n + 7
  elseif name == 'SOLAR' then s = s ~ 3
  elseif name == 'TANK' or name == 'PIPE' or name == 'VALVE' then n = n - 2
  elseif name == 'RADIATOR' then s = s + 9
  elseif name == 'CHILLER' or name == 'TOWER' or name == 'COIL' then n = n + 4
  elseif name == 'DUCT' or name == 'FILTER' then s = s - 3
  elseif name == 'METER' then n = n + 11
  elseif name == 'SENSOR' or name == 'CONTROL' then s = s + 13
  elseif name == 'HOOD' then n = n + 6
  elseif name == 'OVEN' then s = s + 8
  else n = n - 1 end
end
print(s .. ' ' .. n)
