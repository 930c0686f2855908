local parts = {}
local n = 1000
for i = 0, n - 1 do
  parts[i] = {x = i * 7 % 500, y = i * 13 % 500, dx = i % 7 - 3, dy = i % 5 - 2, name = 'p' .. tostring(i)}
end
local hits = 0
for t = 1, 20 do
  for i = 0, n - 1 do
    parts[i].x = parts[i].x + parts[i].dx * 2
    parts[i].y = parts[i].y + parts[i].dy
    if parts[i].x < 0 or parts[i].x > 500 then parts[i].dx = -parts[i].dx end
    if parts[i].y < 0 or parts[i].y > 500 then parts[i].dy = -parts[i].dy end
    if parts[i].x == parts[i].y then hits = hits + 1 end
  end
end
print(hits .. ' ' .. parts[n - 1].x .. ' ' .. parts[n - 1].y .. ' ' .. parts[n - 1].name)
