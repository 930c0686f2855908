local h, seed
local function next_()
  seed = (seed * 1103 + 12345) % 65536
  return seed // 256
end
local function work(n, rounds)
  h = {}
  for i = 0, n - 1 do
    h[i] = {}
    for j = 0, n - 1 do
      h[i][j] = {}
      for k = 0, n - 1 do h[i][j][k] = 0 end
    end
  end
  seed = 1
  for round = 1, rounds do
    for i = 1, 5000 do
      local x = next_() % n
      local y = next_() % n
      local z = next_() % n
      h[x][y][z] = h[x][y][z] + 1
      if h[x][y][z] > 5 then
        h[x][y][z] = h[x][y][z] // 2
      end
      h[z][y][x] = h[z][y][x] + h[x][y][z] % 2
    end
  end
  local total = 0
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      for k = 0, n - 1 do
        total = (total * 3 + h[i][j][k] * (i + 2 * j + 3 * k)) % 1000003
      end
    end
  end
  return total
end
print(work(12, 4))
