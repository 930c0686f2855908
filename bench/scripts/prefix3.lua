local function work(n, rounds)
  local s = {}
  for i = 0, n do
    s[i] = {}
    for j = 0, n do s[i][j] = {} end
  end
  local total, seed = 0, 9
  for round = 1, rounds do
    for i = 0, n do
      for j = 0, n do
        for k = 0, n do
          if i == 0 or j == 0 or k == 0 then
            s[i][j][k] = 0
          else
            seed = (seed * 1103 + 12345) % 65536
            s[i][j][k] = (seed // 256) % 10
          end
        end
      end
    end
    for i = 1, n do
      for j = 1, n do
        for k = 1, n do
          s[i][j][k] = s[i][j][k] + s[i][j][k - 1]
        end
      end
    end
    for i = 1, n do
      for j = 1, n do
        for k = 1, n do
          s[i][j][k] = s[i][j][k] + s[i][j - 1][k]
        end
      end
    end
    for k = 1, n do
      for j = 1, n do
        for i = 1, n do
          s[i][j][k] = s[i][j][k] + s[i - 1][j][k]
        end
      end
    end
    for i = 1, 4 * n do
      seed = (seed * 1103 + 12345) % 65536
      local a = seed % n
      local x = a + 1 + (seed // 64) % (n - a)
      seed = (seed * 1103 + 12345) % 65536
      local b = seed % n
      local y = b + 1 + (seed // 64) % (n - b)
      seed = (seed * 1103 + 12345) % 65536
      local c = seed % n
      local z = c + 1 + (seed // 64) % (n - c)
      total = (total + s[x][y][z] - s[a][y][z] - s[x][b][z] - s[x][y][c] + s[a][b][z] + s[a][y][c]
               + s[x][b][c] - s[a][b][c]) % 1000003
    end
  end
  return total
end
print(work(30, 3))
